// SPDX-License-Identifier: MIT
// The LCD widths the add-on takes: two-line HD44780 modules of 16, 20, 24 or
// 40 characters, 16 unless told.
#include "board/lcd_geometry.h"

#include <gtest/gtest.h>

#include "sim/board.h"

namespace {

TEST(LcdGeometry, TheModulesOfTwoLines) {
  for (int w : {16, 20, 24, 40}) EXPECT_TRUE(board::IsLcdWidth(w)) << w;
  for (int w : {0, 8, 15, 17, 32, 41, 80, -16}) EXPECT_FALSE(board::IsLcdWidth(w)) << w;
  EXPECT_EQ(board::kDefaultLcdWidth, 16);
  EXPECT_EQ(sim::BoardConfig{}.lcd_columns, 16) << "the simulated board's default";
}

}  // namespace
