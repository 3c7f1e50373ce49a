// SPDX-License-Identifier: MIT
#include "marquee/text_entry.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "marquee/texts.h"

bool EnterDisplayText(char* text) {
  std::printf("%s", kTextPrompt);
  std::fflush(stdout);
  // Byte 0: the limit, counting the terminating zero; byte 1: the count
  // typed; from byte 2: the characters and their zero.
  char line[kMaxTextLength + 3] = {};
  line[0] = static_cast<char>(kMaxTextLength + 1);
  cgets(line);
  const std::size_t count = static_cast<unsigned char>(line[1]);
  if (count == 0) return false;
  // The editor never stores more than the limit allows; the clamp keeps the
  // copy inside `text` whatever it reports.
  const std::size_t length = count < kMaxTextLength ? count : kMaxTextLength;
  std::memcpy(text, line + 2, length);
  text[length] = '\0';
  return true;
}
