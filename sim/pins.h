// SPDX-License-Identifier: MIT
// The add-on's pins on the printer-port connector, once for everyone who
// names them: the board that drives them, the waveform that records them and
// whoever reads a waveform back. Levels are true for high, as a logic
// analyser sees them.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

struct Pins {
  bool e;             // pin 1: LCD E
  bool rs_dq;         // pin 14: LCD RS and DS1620 DQ (wired: low if anyone pulls it low)
  bool rst;           // pin 16: DS1620 /RST
  bool clk;           // pin 17: DS1620 CLK
  std::uint8_t data;  // pins 2-9: D0-D7
};

// The wires in the waveform's order. A level word holds wire i in bit i:
// E, RS_DQ, RST, CLK, then D0-D7 from bit kFirstDataWire on.
constexpr int kWires = 12;
constexpr int kFirstDataWire = 4;
constexpr std::array<const char*, kWires> kWireNames = {"E",  "RS_DQ", "RST", "CLK", "D0", "D1",
                                                        "D2", "D3",    "D4",  "D5",  "D6", "D7"};

constexpr std::uint16_t LevelWord(const Pins& p) {
  return static_cast<std::uint16_t>((p.e ? 1 : 0) | (p.rs_dq ? 2 : 0) | (p.rst ? 4 : 0) |
                                    (p.clk ? 8 : 0) | (p.data << kFirstDataWire));
}

constexpr Pins PinsOfLevelWord(std::uint16_t levels) {
  return Pins{(levels & 1) != 0, (levels & 2) != 0, (levels & 4) != 0, (levels & 8) != 0,
              static_cast<std::uint8_t>(levels >> kFirstDataWire)};
}

}  // namespace sim
