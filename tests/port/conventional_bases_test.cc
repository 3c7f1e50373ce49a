// SPDX-License-Identifier: MIT
// The simulated add-on's BIOS table keeps its own list of bases, since sim/
// stands apart from the port layer; the two must name the same addresses, or
// the ppdev backend's fallback and the simulated PC would disagree.
#include "board/conventional_bases.h"

#include <gtest/gtest.h>

#include "sim/board.h"

namespace {

TEST(ConventionalBases, TheSimulatedBiosGivesTheSameBases) {
  sim::BoardConfig config;
  config.ports = {1, 2, 3, 4};
  sim::Board board(config);
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(board.BaseAddress(n), lpt::kConventionalBases[n - 1]) << "LPT" << n;
  }
}

}  // namespace
