// SPDX-License-Identifier: MIT
// The port's three registers as the add-on's twelve signals, for the
// backends that drive lines instead of registers (gpio, ftdi): which level
// each line has for a register value, what the status register reads for
// the level of DQ, and what each register reads back. One translation, so
// that every line-level backend presents the same port to the drivers.
//
//   data     bits 0-7 are D0-D7 as they are (a set bit drives its line high).
//   control  bit 0 E, bit 1 RS_DQ, bit 3 CLK are inverted by the port
//            hardware (a set bit drives the pin low); bit 2 /RST is not. RS_DQ
//            is open-drain: "high" means released, and the line is high
//            only while the DS1620 does not pull it low. Bits 4 (interrupt)
//            and 5 (data lines as input) move no line: the LCD's R/W is tied
//            low, so nothing but the PC ever drives D0-D7.
//   status   bit 6 (ACK, wired to pin 14) is DQ; the other inputs are
//            unconnected: BUSY (bit 7) reads 0 through the port's inversion,
//            the rest 1. So 0x7F with DQ high, 0x3F with it low. A write
//            does nothing.
//   reads    control gives bits 0-5 as last written, 6 and 7 as 0; data the
//            lines' levels.
#pragma once

#include <cstdint>

#include "port/lpt.h"

namespace lpt {

// The levels of the four control lines (true = high; for RS_DQ, released).
struct ControlLevels {
  bool e;
  bool rs_dq;
  bool rst;
  bool clk;
  bool operator==(const ControlLevels&) const = default;
};

// The control lines a control register value drives.
constexpr ControlLevels ControlLevelsOf(std::uint8_t control) {
  return {(control & kLcdEnableMask) == 0, (control & kLcdRsMask) == 0, (control & kResetMask) != 0,
          (control & kClockMask) == 0};
}

// The control bits that drive a line: the others are kept but move nothing.
constexpr std::uint8_t kControlLineBits = kLcdEnableMask | kLcdRsMask | kResetMask | kClockMask;
// The control bits that read back as written.
constexpr std::uint8_t kControlReadBackBits = 0x3F;

constexpr std::uint8_t ControlReadBack(std::uint8_t written) {
  return static_cast<std::uint8_t>(written & kControlReadBackBits);
}

// The status register with DQ (pin 14 as the port reads it) high or low.
constexpr std::uint8_t kStatusDqHigh = 0x7F;
constexpr std::uint8_t kStatusDqLow = 0x3F;
constexpr std::uint8_t StatusOf(bool dq_high) {
  return dq_high ? kStatusDqHigh : kStatusDqLow;
}

// The lines at the port's rest state, the one PortInit sets and a previous
// run leaves: E low, RS_DQ pulled low, /RST low, CLK high, data 0.
constexpr std::uint8_t kDataAtRest = 0x00;
constexpr ControlLevels kControlAtRest = ControlLevelsOf(kControlIdle);

}  // namespace lpt
