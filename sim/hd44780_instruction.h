// SPDX-License-Identifier: MIT
// The HD44780's instruction set: which instruction a byte written with RS
// low is, from its highest set bit. The model executes by it and a decoder
// of captures names by it, so both read the bits the same way.
#pragma once

#include <cstdint>

namespace sim {

enum class Hd44780Instruction {
  kNone,            // 0000 0000: no instruction
  kClear,           // 0000 0001
  kReturnHome,      // 0000 001x
  kEntryMode,       // 0000 01 I/D S
  kDisplayControl,  // 0000 1 D C B
  kShift,           // 0001 S/C R/L xx
  kFunctionSet,     // 001 DL N F xx
  kCgramAddress,    // 01 aaaaaa
  kDdramAddress,    // 1 aaaaaaa
};

constexpr Hd44780Instruction ClassifyInstruction(std::uint8_t b) {
  if (b & 0x80) return Hd44780Instruction::kDdramAddress;
  if (b & 0x40) return Hd44780Instruction::kCgramAddress;
  if (b & 0x20) return Hd44780Instruction::kFunctionSet;
  if (b & 0x10) return Hd44780Instruction::kShift;
  if (b & 0x08) return Hd44780Instruction::kDisplayControl;
  if (b & 0x04) return Hd44780Instruction::kEntryMode;
  if (b & 0x02) return Hd44780Instruction::kReturnHome;
  if (b & 0x01) return Hd44780Instruction::kClear;
  return Hd44780Instruction::kNone;
}

}  // namespace sim
