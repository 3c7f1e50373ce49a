// SPDX-License-Identifier: MIT
#include "tests/sigrok/decoded_items.h"

#include <regex>

namespace sigrok_test {

void AddItem(std::vector<Item>* items, const Item& item) {
  // Only the last item is looked at, so an instruction between two texts keeps them apart: "Hi",
  // 0xC0, "4b" stay three items.
  if (item.kind == 't' && !items->empty() && items->back().kind == 't') {
    items->back().text += item.text;
    return;
  }
  items->push_back(item);
}

std::string Unquote(const std::string& quoted) {
  std::string out;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    // A backslash that ends the string has nothing to escape and is kept.
    if (quoted[i] != '\\' || i + 1 == quoted.size()) {
      out += quoted[i];
    } else if (quoted[i + 1] == 'x' && i + 3 < quoted.size()) {
      out += static_cast<char>(std::stoi(quoted.substr(i + 2, 2), nullptr, 16));
      // With the loop's own step this passes all four characters of an escape such as \x22.
      i += 3;
    } else {
      // Any other escaped character stands for itself, so two backslashes give one.
      out += quoted[++i];
    }
  }
  return out;
}

std::vector<Item> LcdItems(const std::vector<std::string>& lines) {
  static const std::regex kInstruction(R"re(^[a-zA-Z/ ]+(: .*)? \(0x([0-9A-F]{2})\)$)re");
  static const std::regex kText(R"re(^text "(.*)" at 0x[0-9A-F]{2}$)re");
  std::vector<Item> items;
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_match(line, m, kText)) {
      AddItem(&items, {'t', 0, Unquote(m[1])});
    } else if (std::regex_match(line, m, kInstruction)) {
      // Base 16 turns "(0x38)" into 56; a line that fits neither pattern adds nothing.
      AddItem(&items, {'i', std::stoi(m[2], nullptr, 16), ""});
    }
  }
  return items;
}

}  // namespace sigrok_test
