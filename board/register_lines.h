// SPDX-License-Identifier: MIT
// The port's three registers as the add-on's signals (board/signals.h): which
// register bit drives which signal, what the status register reads for the
// level of DQ, and what each register reads back. One translation, for the
// simulated board and for every backend that drives lines instead of
// registers, so that all of them present the same port to the drivers.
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

#include <array>
#include <cstdint>

#include "board/signals.h"

namespace board {

enum Register : int { kDataRegister = 0, kStatusRegister = 1, kControlRegister = 2 };

// The line table of the control and status registers.
//
//  bit   pin  port signal  device signal                 at rest
//  0x01   1   STROBE       LCD E                         1: E low
//  0x02  14   AUTO FEED    LCD RS and DS1620 DQ (PC)     1: RS low, DQ low
//  0x04  16   INIT         DS1620 /RST                   0: /RST low
//  0x08  17   SELECT IN    DS1620 CLK                    0: CLK high
//  0x40  10   ACK (status) DS1620 DQ as the PC reads it  -
constexpr std::uint8_t kEnableBit = 0x01;     // set: E low, clear: E high
constexpr std::uint8_t kRsDqBit = 0x02;       // set: RS_DQ low, clear: released
constexpr std::uint8_t kResetBit = 0x04;      // set: /RST high, clear: /RST low
constexpr std::uint8_t kClockBit = 0x08;      // set: CLK low, clear: CLK high
constexpr std::uint8_t kDataInputBit = 0x20;  // set: D0-D7 turned to inputs (float high)
constexpr std::uint8_t kDqStatusBit = 0x40;   // status: set when DQ is high

// Where a signal's level is written: the register, its bit, and whether the
// port inverts it on the way to the pin.
struct RegisterBit {
  Register reg;
  std::uint8_t mask;
  bool inverted;
};

inline constexpr std::array<RegisterBit, kDrivenSignals> kSignalBits = {{
    {kDataRegister, 0x01, false},
    {kDataRegister, 0x02, false},
    {kDataRegister, 0x04, false},
    {kDataRegister, 0x08, false},
    {kDataRegister, 0x10, false},
    {kDataRegister, 0x20, false},
    {kDataRegister, 0x40, false},
    {kDataRegister, 0x80, false},
    {kControlRegister, kEnableBit, true},  // E
    {kControlRegister, kRsDqBit, true},    // RS_DQ
    {kControlRegister, kResetBit, false},  // RST
    {kControlRegister, kClockBit, true},   // CLK
}};

// Whether register `reg` drives `signal` (one of the driven signals).
constexpr bool Drives(int reg, int signal) {
  return signal >= 0 && signal < kDrivenSignals &&
         kSignalBits[static_cast<unsigned>(signal)].reg == reg;
}

// The level (true = high; for RS_DQ, released) a value of the signal's own
// register gives the signal.
constexpr bool LevelOf(int signal, std::uint8_t value) {
  const RegisterBit& b = kSignalBits[static_cast<unsigned>(signal)];
  return ((value & b.mask) != 0) != b.inverted;
}

// The value of the signal's register with the signal's bit set for `high`
// and the other bits as in `value`.
constexpr std::uint8_t WithLevel(int signal, std::uint8_t value, bool high) {
  const RegisterBit& b = kSignalBits[static_cast<unsigned>(signal)];
  return high != b.inverted ? static_cast<std::uint8_t>(value | b.mask)
                            : static_cast<std::uint8_t>(value & ~b.mask);
}

// The control bits that drive a line: the others are kept but move nothing.
constexpr std::uint8_t kControlLineBits = kEnableBit | kRsDqBit | kResetBit | kClockBit;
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

// The registers at the port's rest state, the one PortInit sets and a
// previous run leaves: E low, RS_DQ pulled low, /RST low, CLK high, data 0,
// interrupt off, data lines driven.
constexpr std::uint8_t kDataAtRest = 0x00;
constexpr std::uint8_t kControlAtRest = kEnableBit | kRsDqBit;

}  // namespace board
