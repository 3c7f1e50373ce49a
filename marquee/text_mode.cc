// SPDX-License-Identifier: MIT
#include "marquee/text_mode.h"

#include "host/clock.h"
#include "host/ending_signals.h"
#include "lcd/lcd.h"

int RunText(const MarqueeRequest& request, char* program_name) {
  const bool scrolling = request.shift_instruction != 0;
  if (scrolling) host::StopOnRequest();
  entry::SelectPortOf(request.line, program_name);
  LCDInit();
  LCDString(request.text.c_str());
  if (!scrolling) return 0;
  // A stop asked for during the pause is seen when it ends, at most one
  // rate later; the pause is never cut short, so every step takes as long.
  while (host::StopRequested() == 0) {
    LCDCmd(request.shift_instruction);
    delay(static_cast<std::uint16_t>(request.rate));
  }
  LCDClear();
  return 0;
}
