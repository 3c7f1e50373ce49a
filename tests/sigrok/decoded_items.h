// SPDX-License-Identifier: MIT
// What the hd44780 decoder's annotations say, as a sequence to compare:
// instructions by their byte and text runs by their codes.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace sigrok_test {

struct Item {
  char kind = 'i';   // 'i' an instruction, 't' text written
  int code = 0;      // the instruction byte
  std::string text;  // the codes written, one char each
  bool operator==(const Item&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Item& item) {
  if (item.kind == 'i') return os << "instruction " << item.code;
  return os << "text \"" << item.text << "\"";
}

// Appends `item`; a text right after a text is joined to it (runs are cut
// where a writer pauses for something the decoder cannot see).
void AddItem(std::vector<Item>* items, const Item& item);

// The instructions ("... (0x38)") and texts ("text \"...\" at 0x00") of the
// Instructions and Text rows, in order.
std::vector<Item> LcdItems(const std::vector<std::string>& lines);

// A text as lptcheck and the decoder quote it ("A\x22\\"), unquoted.
std::string Unquote(const std::string& quoted);

}  // namespace sigrok_test
