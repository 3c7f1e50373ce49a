// SPDX-License-Identifier: MIT
// Line editing and echo for keys typed ahead of a number entry.
#include "console/typed_ahead.h"

#include "console/line_end.h"

namespace console {

EditedLine EditTypedAhead(std::string_view typed) {
  EditedLine edited;
  // A reference, so the count returned is right on both ways out, the end of typed and the break
  // after a line end.
  std::size_t& i = edited.consumed;
  while (i < typed.size()) {
    const auto c = static_cast<unsigned char>(typed[i++]);
    // An erase key counts as consumed even with nothing to erase: "12", DEL, "3", CR gives text
    // "13" and CR, consumed 5.
    if (c == 0x7F || c == 0x08) {
      if (!edited.text.empty()) edited.text.pop_back();
    } else if (c == 0x15) {
      edited.text.clear();
    } else {
      edited.text.push_back(static_cast<char>(c));
      if (c == '\n' || c == '\r') break;
    }
  }
  return edited;
}

std::string EchoOfTypedAhead(std::string_view typed) {
  std::string echo;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    // Unsigned, so bytes from 0x80 up pass the printable test below.
    const auto c = static_cast<unsigned char>(typed[i]);
    if (EndsLineAt(typed, i)) {
      echo.push_back('\n');
    } else if (c >= 0x20 && c != 0x7F) {
      echo.push_back(static_cast<char>(c));
    }
  }
  return echo;
}

}  // namespace console
