// SPDX-License-Identifier: MIT
#include "marquee/rate_entry.h"

#include <cstdio>

#include "console/console.h"
#include "marquee/texts.h"

bool RateEntryEnds(float entry) {
  return entry == 0.0f || (entry >= 10.0f && entry <= 1000.0f);
}

std::int16_t EnterScrollRate(std::int16_t rate) {
  std::printf(kCurrentRateFormat, rate);
  float entry = 0.0f;
  for (;;) {
    std::printf("%s", kRatePrompt);
    std::fflush(stdout);
    const int converted = ScanFloat(&entry);
    if (converted < 0) return rate;  // end of input: the menu takes over and quits
    if (converted == 0) {
      // Text that is not a number would be found again by every read; drop
      // its line so that the repeated prompt waits for the user.
      console::DiscardPendingLine();
      continue;
    }
    if (RateEntryEnds(entry)) break;
  }
  if (entry == 0.0f) return rate;
  // In 10..1000 the conversion truncates toward zero and cannot overflow.
  return static_cast<std::int16_t>(entry);
}
