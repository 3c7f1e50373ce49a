// SPDX-License-Identifier: MIT
// The add-on's pins on the printer-port connector as the simulated board has
// them, for the board that drives them, the waveform that records them and
// whoever reads a waveform back. Levels are true for high, as a logic
// analyser sees them. The signals and their names are board/signals.h's.
#pragma once

#include <array>
#include <cstdint>

#include "board/signals.h"

namespace sim {

struct Pins {
  bool e;             // pin 1: LCD E
  bool rs_dq;         // pin 14: LCD RS and DS1620 DQ (wired: low if anyone pulls it low)
  bool rst;           // pin 16: DS1620 /RST
  bool clk;           // pin 17: DS1620 CLK
  std::uint8_t data;  // pins 2-9: D0-D7
};

// The waveform's wires: the twelve driven signals, the control signals first
// (the order of a VCD file's declarations, which saved captures and their
// readers keep). A level word holds wire i in bit i: E, RS_DQ, RST, CLK, then
// D0-D7 from bit kFirstDataWire on.
constexpr int kWires = board::kDrivenSignals;
constexpr int kFirstDataWire = 4;
inline constexpr std::array<board::Signal, kWires> kWireSignals = {
    board::kE,  board::kRsDq, board::kRst, board::kClk, board::kD0, board::kD1,
    board::kD2, board::kD3,   board::kD4,  board::kD5,  board::kD6, board::kD7};
inline constexpr std::array<const char*, kWires> kWireNames = [] {
  std::array<const char*, kWires> names{};
  for (int i = 0; i < kWires; ++i) {
    names[static_cast<unsigned>(i)] = board::SignalName(kWireSignals[static_cast<unsigned>(i)]);
  }
  return names;
}();

constexpr std::uint16_t LevelWord(const Pins& p) {
  return static_cast<std::uint16_t>((p.e ? 1 : 0) | (p.rs_dq ? 2 : 0) | (p.rst ? 4 : 0) |
                                    (p.clk ? 8 : 0) | (p.data << kFirstDataWire));
}

constexpr Pins PinsOfLevelWord(std::uint16_t levels) {
  return Pins{(levels & 1) != 0, (levels & 2) != 0, (levels & 4) != 0, (levels & 8) != 0,
              static_cast<std::uint8_t>(levels >> kFirstDataWire)};
}

static_assert(kWireSignals[kFirstDataWire] == board::kD0, "D0-D7 follow the control wires");

}  // namespace sim
