// SPDX-License-Identifier: MIT
// The pins' level word: E, RS_DQ, RST, CLK in bits 0-3, D0-D7 in bits 4-11,
// the order of the waveform's wires.
#include "sim/pins.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Packs pin levels into one word and unpacks them again, checking both directions against the same
// table of hand-written words. A second test ties the wire names to the same bit order, so a
// name's index is also its bit number in the word.
struct LevelCase {
  const char* what;
  sim::Pins pins;
  std::uint16_t word;
};

// For "mixed", data 0xA5 moves up four bits to 0xA50, and E (0x001) and RST (0x004) add 0x005,
// giving 0xA55.
const LevelCase kLevels[] = {
    {"all low", {false, false, false, false, 0x00}, 0x000},
    {"E", {true, false, false, false, 0x00}, 0x001},
    {"RS_DQ", {false, true, false, false, 0x00}, 0x002},
    {"RST", {false, false, true, false, 0x00}, 0x004},
    {"CLK", {false, false, false, true, 0x00}, 0x008},
    {"D0", {false, false, false, false, 0x01}, 0x010},
    {"D7", {false, false, false, false, 0x80}, 0x800},
    {"at rest: CLK high", {false, false, false, true, 0x00}, 0x008},
    {"everything", {true, true, true, true, 0xFF}, 0xFFF},
    {"mixed", {true, false, true, false, 0xA5}, 0xA55},
};

TEST(Pins, LevelWordHoldsEachWireInItsBit) {
  for (const LevelCase& c : kLevels) {
    EXPECT_EQ(sim::LevelWord(c.pins), c.word) << c.what;
    // Unpacks the table's word, not the result of LevelWord, so matching mistakes in the two
    // directions cannot cancel out.
    const sim::Pins back = sim::PinsOfLevelWord(c.word);
    EXPECT_EQ(back.e, c.pins.e) << c.what;
    EXPECT_EQ(back.rs_dq, c.pins.rs_dq) << c.what;
    EXPECT_EQ(back.rst, c.pins.rst) << c.what;
    EXPECT_EQ(back.clk, c.pins.clk) << c.what;
    EXPECT_EQ(back.data, c.pins.data) << c.what;
  }
}

TEST(Pins, WireNamesFollowTheBitOrder) {
  // Sized by kWires, so a smaller kWires would fail to compile here.
  const std::string expected[sim::kWires] = {"E",  "RS_DQ", "RST", "CLK", "D0", "D1",
                                             "D2", "D3",    "D4",  "D5",  "D6", "D7"};
  for (int i = 0; i < sim::kWires; ++i) {
    EXPECT_EQ(sim::kWireNames[static_cast<std::size_t>(i)], expected[i]) << "bit " << i;
  }
  EXPECT_EQ(std::string(sim::kWireNames[sim::kFirstDataWire]), "D0");
}

}  // namespace
