// SPDX-License-Identifier: MIT
// The I/O base addresses a PC's BIOS gives printer ports 1 to 4 when all four
// are fitted: 0x378 for the port on the main board, 0x278 for a second card,
// 0x3BC for the port on an old monochrome display card, 0x2BC for a fourth.
#pragma once

#include <array>
#include <cstdint>

namespace board {

// Index n-1 for LPT n.
inline constexpr std::array<std::uint16_t, 4> kConventionalBases = {0x378, 0x278, 0x3BC, 0x2BC};

// LPT n's conventional base; LPT1's for an n outside 1 to 4.
constexpr std::uint16_t ConventionalBase(int n) {
  return kConventionalBases[n >= 1 && n <= 4 ? n - 1 : 0];
}

}  // namespace board
