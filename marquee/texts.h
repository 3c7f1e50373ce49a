// SPDX-License-Identifier: MIT
// What marquee prints on the console, character for character.
#pragma once

inline constexpr char kMenuText[] =
    "PC CONTROLLED LCD DEMONSTRATION\n"
    "-------------------------------\n"
    "1. Enter LCD display text\n"
    "2. Scroll text left\n"
    "3. Scroll text right\n"
    "4. Stop scrolling\n"
    "5. Set scroll rate\n"
    "0. Quit\n"
    "\n"
    "Choice: ";

// The ruler marks every tenth column of the 40 the display memory holds.
inline constexpr char kTextPrompt[] =
    "\nEnter new text (blank line to quit)\n"
    "---------|---------|---------|---------|\n";

inline constexpr char kCurrentRateFormat[] = "\nCurrent scroll rate = %d mS";

inline constexpr char kRatePrompt[] = "\nEnter scrolling rate (10-1000mS, 0 to quit) ";

// The text on the LCD at start.
inline constexpr char kStartText[] = "PC controlled LCD demonstration";
