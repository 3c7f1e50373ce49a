// SPDX-License-Identifier: MIT
// The LCD modules the add-on takes: HD44780 modules of two lines, 16, 20, 24
// or 40 characters wide, all with the controller's display memory of 40
// characters a line, line 2 starting at address 0x40.
#pragma once

#include <array>

namespace board {

inline constexpr std::array<int, 4> kLcdWidths = {16, 20, 24, 40};
constexpr int kDefaultLcdWidth = 16;

constexpr bool IsLcdWidth(int columns) {
  for (int w : kLcdWidths) {
    if (w == columns) return true;
  }
  return false;
}

}  // namespace board
