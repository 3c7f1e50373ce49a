// SPDX-License-Identifier: MIT
// The menu's refresh pass (one monitoring pass, run again and again while
// the menu waits for a key, and by --monitor): read the temperature, TH and
// TL from the DS1620 and bring the LCD up to date, rewriting only what
// changed.
//
// LCD after a full redraw (columns from 1):
//   line 1: "Temp    TH=" then the TH text from column 12
//   line 2: the temperature text, 4 spaces after a 4-character text and 3
//           after any other, then "TL=" and the TL text
// so "TL=" stands under "TH=" except after a 3-character temperature text.
#pragma once

#include "thermopanel/lcd_screen.h"

// Three command-and-read transactions (0xAA, 0xA1, 0xA2), the conversions of
// all three, then the temperature update and, when TH or TL differs from
// what was last drawn, the full redraw. Has no wait of its own: its pace is
// the waits inside the transactions and the LCD writes.
void RefreshPass(LcdScreen& state);

// Writes the temperature text at the start of line 2, and spaces over
// whatever is left of a longer text written there before.
void TemperatureUpdate(LcdScreen& state);

// Clears the LCD and writes both lines.
void FullRedraw(LcdScreen& state);
