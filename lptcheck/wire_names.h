// SPDX-License-Identifier: MIT
// The wires lptcheck reads from a capture and the names it finds them by.
//
// An HD44780 module has E, RS, R/W and DB0-DB7; a DS1620 has DQ, CLK and
// /RST. The add-on joins RS and DQ on one pin (the simulator's waveform
// calls it RS_DQ); other boards keep them apart, tie R/W low or wire only
// DB4-DB7. Each wire is looked for by its usual names, whatever their case
// (capture_kinds.h says which sets of them make a capture), or by the name
// a map gives it (`E=D8,RS=D9`: the analyser's channel D8 is E). D0-D7 can
// also come as one vector, the bus (`D` or `DB`, or whatever the map calls
// it).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lptcheck {

// Bit i of a level word is wire i.
enum Wire : int { kE, kRs, kRw, kDq, kRst, kClk, kD0, kD1, kD2, kD3, kD4, kD5, kD6, kD7 };
constexpr int kWires = 14;
constexpr int kFirstDataWire = kD0;
constexpr std::array<const char*, kWires> kWireNames = {"E",  "RS", "RW", "DQ", "RST", "CLK", "D0",
                                                        "D1", "D2", "D3", "D4", "D5",  "D6",  "D7"};

constexpr std::uint16_t Bit(int wire) {
  return static_cast<std::uint16_t>(1u << wire);
}
constexpr std::uint16_t kDataLowHalf = 0x0F << kFirstDataWire;   // D0-D3
constexpr std::uint16_t kDataHighHalf = 0xF0 << kFirstDataWire;  // D4-D7

// The capture name of a wire the capture does not have (`--map D=-`, an
// 8-channel analyser on the DS1620 alone, `D0=-` for a 4-bit wiring).
inline const std::string kNotCaptured = "-";

// The names a wire usually goes by in a capture, compared without regard
// to case: E or EN, RS, RW or R_W, DQ, RST, CLK, Dn or DBn; the add-on's
// RS_DQ is both RS and DQ.
const std::vector<std::string>& UsualNames(int wire);
// The usual names of the data bus as one vector: D, DB.
const std::vector<std::string>& UsualBusNames();

struct SignalNames {
  // The capture's name of each wire as a map gave it; "" to find it by its
  // usual names; kNotCaptured when the capture has none.
  std::array<std::string, kWires> wire;
  std::string bus;  // the D0-D7 vector's name as a map gave it; "" for the usual ones
  // Capture names the map gave to a wire: no other wire takes them by its
  // usual names (E=D0 takes the analyser's D0 away from the board's D0).
  std::vector<std::string> mapped;

  // Applies `NAME=CAPTURE_NAME,...` (NAME: a wire, RS_DQ for RS and DQ on
  // one pin, or D for the bus); "" or why it cannot.
  std::string ApplyMap(const std::string& map);
};

}  // namespace lptcheck
