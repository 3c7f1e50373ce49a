// SPDX-License-Identifier: MIT
// The registers as line levels: the line table of the PC's printer port
// (control bits 0, 1 and 3 inverted by the port, bit 2 not; the status
// register's unconnected inputs), and the simulated add-on, which keeps its
// own copy of the same translation since sim/ stands apart from the port
// layer: the two must agree on every register value, or a line-level backend
// and the simulator would show the drivers different ports.
#include "port/line_levels.h"

#include <gtest/gtest.h>

#include "sim/board.h"

namespace {

struct ControlCase {
  std::uint8_t control;
  lpt::ControlLevels levels;  // e, rs_dq, rst, clk
};

TEST(LineLevels, ControlBitsDriveTheLinesOfTheLineTable) {
  const ControlCase cases[] = {
      {0x00, {true, true, false, true}},    // nothing set: E, RS_DQ, CLK high, /RST low
      {0x01, {false, true, false, true}},   // STROBE set: E low
      {0x02, {true, false, false, true}},   // AUTO FEED set: RS_DQ pulled low
      {0x04, {true, true, true, true}},     // INIT set: /RST high
      {0x08, {true, true, false, false}},   // SELECT IN set: CLK low
      {0x03, {false, false, false, true}},  // the rest state PortInit sets
      {0x0F, {false, false, true, false}},
      {0x30, {true, true, false, true}},  // interrupt and data direction move no line
  };
  for (const ControlCase& c : cases) {
    EXPECT_EQ(lpt::ControlLevelsOf(c.control), c.levels) << "control 0x" << std::hex << +c.control;
  }
  EXPECT_EQ(lpt::kControlAtRest, lpt::ControlLevelsOf(0x03));
}

TEST(LineLevels, StatusAndReadBackAreThePortsOwn) {
  EXPECT_EQ(lpt::StatusOf(true), 0x7F);
  EXPECT_EQ(lpt::StatusOf(false), 0x3F);
  EXPECT_EQ(lpt::StatusOf(true) ^ lpt::StatusOf(false), 0x40);  // ACK, pin 10
  EXPECT_EQ(lpt::ControlReadBack(0xFF), 0x3F);
  EXPECT_EQ(lpt::ControlReadBack(0xC3), 0x03);
  EXPECT_EQ(lpt::ControlReadBack(0x2A), 0x2A);
}

TEST(LineLevels, TheSimulatedBoardTranslatesEveryRegisterValueTheSameWay) {
  sim::Board board{sim::BoardConfig{}};
  std::uint64_t t = 0;
  for (int v = 0; v < 256; ++v) {
    const auto control = static_cast<std::uint8_t>(v);
    if (control & 0x20) continue;  // data lines as input: the port's own, not a line's
    board.WriteRegister(2, control, t += 10);
    board.WriteRegister(0, static_cast<std::uint8_t>(255 - v), t += 10);
    const sim::Pins pins = board.pins();
    const lpt::ControlLevels want = lpt::ControlLevelsOf(control);
    SCOPED_TRACE(testing::Message() << "control 0x" << std::hex << v);
    EXPECT_EQ(pins.e, want.e);
    EXPECT_EQ(pins.rs_dq, want.rs_dq);  // the DS1620 sits idle: nobody else pulls
    EXPECT_EQ(pins.rst, want.rst);
    EXPECT_EQ(pins.clk, want.clk);
    EXPECT_EQ(pins.data, 255 - v);
    EXPECT_EQ(board.ReadRegister(2, t), lpt::ControlReadBack(control));
    EXPECT_EQ(board.ReadRegister(1, t), lpt::StatusOf(want.rs_dq));
  }
  sim::Board fresh{sim::BoardConfig{}};
  const sim::Pins rest = fresh.pins();
  EXPECT_EQ((lpt::ControlLevels{rest.e, rest.rs_dq, rest.rst, rest.clk}), lpt::kControlAtRest);
  EXPECT_EQ(rest.data, lpt::kDataAtRest);
}

}  // namespace
