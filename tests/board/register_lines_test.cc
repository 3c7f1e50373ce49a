// SPDX-License-Identifier: MIT
// The registers as the add-on's signals: the line table of the PC's printer
// port (control bits 0, 1 and 3 inverted by the port, bit 2 not; the status
// register's unconnected inputs), and the simulated add-on, whose pins must
// follow it for every register value, or a line-level backend and the
// simulator would show the drivers different ports.
#include "board/register_lines.h"

#include <gtest/gtest.h>

#include "board/signals.h"
#include "sim/board.h"

namespace {

// The four control lines' levels (true = high; for RS_DQ, released).
struct ControlLevels {
  bool e, rs_dq, rst, clk;
};

// Takes each level from the line table through LevelOf, so the tests below share one expectation.
// The struct is filled by position, so the calls must stay in the order of its fields: E, RS_DQ,
// RST, CLK.
ControlLevels ControlLevelsOf(std::uint8_t control) {
  return {board::LevelOf(board::kE, control), board::LevelOf(board::kRsDq, control),
          board::LevelOf(board::kRst, control), board::LevelOf(board::kClk, control)};
}

// The levels are written out by hand, not computed, so that the table is checked against something
// other than itself.
struct ControlCase {
  const char* what;
  std::uint8_t control;
  ControlLevels levels;
};

TEST(RegisterLines, ControlBitsDriveTheLinesOfTheLineTable) {
  const ControlCase cases[] = {
      {"nothing set: E, RS_DQ, CLK high, /RST low", 0x00, {true, true, false, true}},
      {"STROBE set: E low", 0x01, {false, true, false, true}},
      {"AUTO FEED set: RS_DQ pulled low", 0x02, {true, false, false, true}},
      {"INIT set: /RST high", 0x04, {true, true, true, true}},
      {"SELECT IN set: CLK low", 0x08, {true, true, false, false}},
      {"the rest state PortInit sets", 0x03, {false, false, false, true}},
      {"all four set", 0x0F, {false, false, true, false}},
      {"interrupt and data direction move no line", 0x30, {true, true, false, true}},
  };
  // For 0x03, bits 0 and 1 are set and inverted, so E and RS_DQ are low; bit 2 is clear and not
  // inverted, so RST is low; bit 3 is clear and inverted, so CLK is high.
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ControlLevels got = ControlLevelsOf(c.control);
    EXPECT_EQ(got.e, c.levels.e) << "E";
    EXPECT_EQ(got.rs_dq, c.levels.rs_dq) << "RS_DQ";
    EXPECT_EQ(got.rst, c.levels.rst) << "RST";
    EXPECT_EQ(got.clk, c.levels.clk) << "CLK";
  }
  // Ties the constant to the rest-state row above, which proves the levels named here.
  EXPECT_EQ(board::kControlAtRest, 0x03) << "E low, RS_DQ low, /RST low, CLK high";
}

TEST(RegisterLines, DataBitsAreTheirSignalsAsTheyAre) {
  for (int bit = 0; bit < 8; ++bit) {
    const board::Signal d = board::DataSignal(bit);
    SCOPED_TRACE(board::SignalName(d));
    EXPECT_TRUE(board::Drives(board::kDataRegister, d));
    EXPECT_FALSE(board::Drives(board::kControlRegister, d));
    // One bit alone, then all but that one: bit 3 gives 0x08 and 0xF7. The cast drops the upper
    // bits that ~ sets in the wider unsigned value.
    EXPECT_TRUE(board::LevelOf(d, static_cast<std::uint8_t>(1u << bit)));
    EXPECT_FALSE(board::LevelOf(d, static_cast<std::uint8_t>(~(1u << bit))));
  }
  for (board::Signal s : {board::kE, board::kRsDq, board::kRst, board::kClk}) {
    EXPECT_TRUE(board::Drives(board::kControlRegister, s)) << board::SignalName(s);
  }
  EXPECT_FALSE(board::Drives(board::kControlRegister, board::kDqIn)) << "DQ_IN is read only";
  EXPECT_FALSE(board::Drives(board::kDataRegister, board::kDqIn));
}

TEST(RegisterLines, WithLevelSetsOneSignalAndKeepsTheOtherBits) {
  // Stops before DQ_IN, which no register drives.
  for (int s = 0; s < board::kDrivenSignals; ++s) {
    for (int v = 0; v < 256; ++v) {
      const auto value = static_cast<std::uint8_t>(v);
      for (bool high : {false, true}) {
        // With E and 0x00 the line is already high: asking for high must change no bit, asking for
        // low must give 0x01, one bit changed. The level check and the bit count together prove
        // that the changed bit is the signal's own.
        const std::uint8_t got = board::WithLevel(s, value, high);
        ASSERT_EQ(board::LevelOf(s, got), high)
            << board::SignalName(s) << " in 0x" << std::hex << v;
        // Exactly the signal's own bit may differ from the value given.
        ASSERT_EQ(__builtin_popcount(got ^ value), board::LevelOf(s, value) == high ? 0 : 1)
            << board::SignalName(s) << " in 0x" << std::hex << v;
      }
    }
  }
}

TEST(RegisterLines, StatusAndReadBackAreThePortsOwn) {
  EXPECT_EQ(board::StatusOf(true), 0x7F) << "BUSY reads 0, the unconnected inputs 1, ACK high";
  EXPECT_EQ(board::StatusOf(false), 0x3F);
  EXPECT_EQ(board::StatusOf(true) ^ board::StatusOf(false), 0x40) << "ACK, pin 10";
  EXPECT_EQ(board::ControlReadBack(0xFF), 0x3F) << "bits 6 and 7 read 0";
  // 0xC3 loses its top two bits; 0x2A below has neither set and comes back whole.
  EXPECT_EQ(board::ControlReadBack(0xC3), 0x03);
  EXPECT_EQ(board::ControlReadBack(0x2A), 0x2A);
}

TEST(RegisterLines, TheSimulatedBoardTranslatesEveryRegisterValueTheSameWay) {
  sim::Board sim_board{sim::BoardConfig{}};
  // The time handed to the board moves on by 10 with each write; the reads use the time of the
  // last one.
  std::uint64_t t = 0;
  for (int v = 0; v < 256; ++v) {
    const auto control = static_cast<std::uint8_t>(v);
    if (control & board::kDataInputBit) continue;  // data lines as input: the port's own
    sim_board.WriteRegister(board::kControlRegister, control, t += 10);
    // The data byte is the complement of the control byte, so the two always differ and swapped
    // registers would show: control 0x03 goes with data 0xFC.
    sim_board.WriteRegister(board::kDataRegister, static_cast<std::uint8_t>(255 - v), t += 10);
    const sim::Pins pins = sim_board.pins();
    const ControlLevels want = ControlLevelsOf(control);
    SCOPED_TRACE(testing::Message() << "control 0x" << std::hex << v);
    EXPECT_EQ(pins.e, want.e);
    EXPECT_EQ(pins.rs_dq, want.rs_dq);  // the DS1620 sits idle: nobody else pulls
    EXPECT_EQ(pins.rst, want.rst);
    EXPECT_EQ(pins.clk, want.clk);
    EXPECT_EQ(pins.data, 255 - v);
    EXPECT_EQ(sim_board.ReadRegister(board::kControlRegister, t), board::ControlReadBack(control));
    // The status input follows RS_DQ: control 0x02 pulls it low, and the status must read 0x3F.
    EXPECT_EQ(sim_board.ReadRegister(board::kStatusRegister, t), board::StatusOf(want.rs_dq));
  }
  // A second board, never written to, since the loop has left its own values in the first: its
  // pins must already stand at the rest levels.
  sim::Board fresh{sim::BoardConfig{}};
  const sim::Pins rest = fresh.pins();
  const ControlLevels want = ControlLevelsOf(board::kControlAtRest);
  EXPECT_EQ(rest.e, want.e);
  EXPECT_EQ(rest.rs_dq, want.rs_dq);
  EXPECT_EQ(rest.rst, want.rst);
  EXPECT_EQ(rest.clk, want.clk);
  EXPECT_EQ(rest.data, board::kDataAtRest);
}

}  // namespace
