// SPDX-License-Identifier: MIT
// The start and the end of a run that keeps the LCD up to date: the menu's,
// and that of --monitor.
#pragma once

#include "thermopanel/panel_state.h"

// After PortSelect: LCDInit, the DS1620 configured for continuous conversion
// (0x00) and started, a 1000 ms wait for its first conversion, and nothing
// shown yet, so the first monitoring pass draws everything.
void StartPanel(PanelState& state);

// What the LCD keeps when the run ends (the menu's key 0): "---- " over the
// start of line 2, the last TH and TL still readable.
void EndPanel();
