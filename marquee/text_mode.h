// SPDX-License-Identifier: MIT
// marquee --text, with or without --scroll: the text on the LCD with no
// menu, no key read and no terminal needed.
#pragma once

#include "marquee/command_line.h"

// Shows the text from the first position of line 1 and returns 0, leaving it
// there. With scrolling, steps as the menu's idle loop does (the shift, then
// the pause of the rate) until SIGTERM, SIGINT or SIGHUP, then clears the LCD
// as the menu's key 0 does and returns 0. A wrong port ends the program in
// PortSelect with status 1.
int RunText(const MarqueeRequest& request, char* program_name);
