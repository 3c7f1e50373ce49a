// SPDX-License-Identifier: MIT
// Which sets of wires make a capture lptcheck can judge:
//
//   device   wiring   wires it needs                  may also have
//   HD44780  8-bit    E, RS, D0-D7                    RW
//   HD44780  4-bit    E, RS, D4-D7 (no D0-D3)         RW
//   DS1620            DQ, CLK, RST
//
// A capture with the wires of one device or of both is read; the rules of
// a device it lacks are listed once as not checked. Any other set is
// refused, naming what is missing. The add-on's RS_DQ gives RS and DQ at
// once, so its E, RS_DQ, RST, CLK and D0-D7 make both.
#pragma once

#include <cstdint>
#include <string>

#include "lptcheck/wire_names.h"

namespace lptcheck {

struct CaptureKind {
  const char* device;  // "lcd" or "ds1620"
  const char* wiring;  // "8-bit", "4-bit" or ""
  std::uint16_t needs;
  std::uint16_t may_have;
};

inline constexpr std::uint16_t kLcdControl = Bit(kE) | Bit(kRs);
inline constexpr CaptureKind kCaptureKinds[] = {
    {"lcd", "8-bit", kLcdControl | kDataLowHalf | kDataHighHalf, Bit(kRw)},
    {"lcd", "4-bit", kLcdControl | kDataHighHalf, Bit(kRw)},
    {"ds1620", "", Bit(kDq) | Bit(kClk) | Bit(kRst), 0},
};

// What a capture with the wires in `found` (bit per wire) holds.
struct CaptureWires {
  bool lcd = false;
  bool four_bit_wiring = false;  // D0-D3 absent
  bool has_rw = false;
  bool ds1620 = false;
  // "" when lcd or ds1620, else why the capture is refused (one line).
  std::string refusal;
};

CaptureWires ClassifyCapture(std::uint16_t found);

}  // namespace lptcheck
