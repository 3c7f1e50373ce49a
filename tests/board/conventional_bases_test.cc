// SPDX-License-Identifier: MIT
// The conventional I/O bases of printer ports 1 to 4, as a PC's BIOS gives
// them, and the simulated PC's BIOS table, which takes them for the ports it
// has and leaves the others absent.
#include "board/conventional_bases.h"

#include <gtest/gtest.h>

#include "sim/board.h"

namespace {

TEST(ConventionalBases, TheBiosBasesOfPortsOneToFour) {
  // Main board, second card, monochrome display card, a fourth.
  EXPECT_EQ(board::ConventionalBase(1), 0x378);
  EXPECT_EQ(board::ConventionalBase(2), 0x278);
  EXPECT_EQ(board::ConventionalBase(3), 0x3BC);
  EXPECT_EQ(board::ConventionalBase(4), 0x2BC);
  EXPECT_EQ(board::ConventionalBase(0), 0x378) << "outside 1 to 4: LPT1's";
  EXPECT_EQ(board::ConventionalBase(5), 0x378);
}

TEST(ConventionalBases, TheSimulatedBiosGivesThemForThePortsItHas) {
  sim::BoardConfig config;
  config.ports = {1, 3};
  sim::Board sim_board(config);
  EXPECT_EQ(sim_board.BaseAddress(1), 0x378);
  EXPECT_EQ(sim_board.BaseAddress(2), 0) << "absent";
  EXPECT_EQ(sim_board.BaseAddress(3), 0x3BC);
  EXPECT_EQ(sim_board.BaseAddress(4), 0) << "absent";
  EXPECT_EQ(sim_board.BaseAddress(5), 0);
}

}  // namespace
