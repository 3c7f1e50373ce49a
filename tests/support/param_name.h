// SPDX-License-Identifier: MIT
// Names for the cases of parameterised tests, made from what each case is
// about, so that `ctest -N` and gtest's output read the same on every run.
// gtest takes only letters and digits in them.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>

namespace testsupport {

// A description as one name: each word capitalised, every other character
// dropped, a sign before a digit spelt out and a decimal point written "p":
// "cmd 0x38 from idle" -> "Cmd0x38FromIdle", "-10.7" -> "Minus10p7".
inline std::string ParamName(const std::string& text) {
  std::string name;
  bool word_start = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool digit_next =
        i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
    if (std::isalnum(c)) {
      name += word_start ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
      word_start = false;
    } else if (c == '-' && digit_next) {
      name += "Minus";
    } else if (c == '+' && digit_next) {
      name += "Plus";
    } else if (c == '.' && digit_next && !name.empty() &&
               std::isdigit(static_cast<unsigned char>(name.back()))) {
      name += 'p';
    } else {
      word_start = true;
    }
  }
  return name.empty() ? "Empty" : name;
}

// A byte or an address in hexadecimal: Hex(0x0C) -> "0x0C", Hex(0x378, 4) -> "0x0378".
inline std::string Hex(unsigned value, int digits = 2) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

}  // namespace testsupport
