// SPDX-License-Identifier: MIT
// The start and the end of a run that keeps the LCD up to date: the menu's,
// and that of --monitor.
#pragma once

// After PortSelect: LCDInit, the DS1620 configured for continuous conversion
// (0x00) and started, and a 1000 ms wait for its first conversion. A new
// LcdScreen has shown nothing yet, so the first monitoring pass draws
// everything. When `stop_asked` is given, the wait ends as soon as it says
// so (a service told to stop while it starts).
void StartLcdScreen(bool (*stop_asked)() = nullptr);

// What the LCD keeps when the run ends (the menu's key 0): "---- " over the
// start of line 2, the last TH and TL still readable.
void EndLcdScreen();
