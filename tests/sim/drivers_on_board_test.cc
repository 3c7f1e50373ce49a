// SPDX-License-Identifier: MIT
// The real LCD and DS1620 drivers against the simulated board, on the
// virtual clock: their correct sequences must leave the board in the state
// the data sheets promise and breach nothing.
#include <gtest/gtest.h>

#include "ds1620/ds1620.h"
#include "host/clock.h"
#include "lcd/lcd.h"
#include "port/lpt.h"
#include "sim/board.h"
#include "tests/support/sim_board.h"

namespace {

using testsupport::Describe;

class DriversOnBoard : public testsupport::SimBoardTest {
 protected:
  DriversOnBoard() : SimBoardTest("23.5") {}
};

TEST_F(DriversOnBoard, LcdInitAndTextBreachNothing) {
  LCDInit();
  LCDString("Hello");
  LCDLine2();
  LCDString("World");
  EXPECT_EQ(board_->lcd().VisibleCodes(0), "Hello           ");
  EXPECT_EQ(board_->lcd().VisibleCodes(1), "World           ");
  EXPECT_TRUE(board_->lcd().state().display);
  EXPECT_TRUE(board_->lcd().state().two_lines);
  EXPECT_EQ(board_->lcd().state().address, 0x45);
  EXPECT_TRUE(board_->violations().empty()) << Describe(board_->violations());
}

TEST_F(DriversOnBoard, ThermometerStartUpAndReadsBreachNothing) {
  LCDInit();
  DS1620Config(0x00);
  DS1620CommandOnly(kDs1620StartConvert);
  delay(1000);
  EXPECT_EQ(DS1620CommandRead(kDs1620ReadTemperature), 47);
  EXPECT_EQ(DS1620CommandRead(kDs1620ReadTH), sim::kDs1620FactoryTh);
  EXPECT_EQ(DS1620CommandRead(kDs1620ReadTL), sim::kDs1620FactoryTl);
  DS1620CommandWrite(kDs1620WriteTH, -110);
  DS1620CommandWrite(kDs1620WriteTL, -1);
  EXPECT_EQ(DS1620CommandRead(kDs1620ReadTH), 0x192);
  EXPECT_EQ(DS1620CommandRead(kDs1620ReadTL), 0x1FF);
  LCDString("after");
  EXPECT_EQ(board_->lcd().VisibleCodes(0).substr(0, 5), "after");
  EXPECT_TRUE(board_->violations().empty()) << Describe(board_->violations());
}

// The whole range of the chip, every half degree, through the real driver:
// what the sensor senses comes back as the chip's 9-bit code, and every
// count written as TH or TL reads back the same.
TEST_F(DriversOnBoard, WholeRangeThroughTheDriver) {
  DS1620Config(0x00);
  DS1620CommandOnly(kDs1620StartConvert);
  for (int count = -110; count <= 250; ++count) {
    board_->thermometer().SetSensedCelsius(count / 2.0);
    delay(760);  // one whole conversion after the change
    const unsigned code = DS1620CommandRead(kDs1620ReadTemperature);
    ASSERT_EQ(code, static_cast<unsigned>(count) & 0x1FF) << count;
  }
  for (int count = -110; count <= 250; count += 7) {
    DS1620CommandWrite(kDs1620WriteTH, static_cast<std::int16_t>(count));
    DS1620CommandWrite(kDs1620WriteTL, static_cast<std::int16_t>(-count));
    ASSERT_EQ(board_->thermometer().state().th, count);
    ASSERT_EQ(board_->thermometer().state().tl, -count);
    ASSERT_EQ(DS1620CommandRead(kDs1620ReadTH), static_cast<unsigned>(count) & 0x1FF);
  }
  EXPECT_TRUE(board_->violations().empty()) << Describe(board_->violations());
}

// A driver that does not wait out the EEPROM write between two writes is
// caught: this is what the DS1620 driver's guard is for.
TEST_F(DriversOnBoard, BackToBackWritesWithoutTheGuardAreCaught) {
  DS1620WriteCommand(kDs1620WriteTH);
  DS1620WriteData(60);
  DS1620WriteCommand(kDs1620WriteTL);  // 5 ms after the first ended
  DS1620WriteData(30);
  ASSERT_EQ(board_->violations().size(), 1u) << Describe(board_->violations());
  EXPECT_NE(board_->violations()[0].what.find("EEPROM write started while one is in progress"),
            std::string::npos);
}

// An LCD write inside an open transaction is a breach, and so is the RS
// level the DS1620 driver left being taken as part of it.
TEST_F(DriversOnBoard, LcdWriteInsideATransactionIsCaught) {
  LCDInit();
  DS1620WriteCommand(kDs1620ReadTemperature);
  LCDData('x');
  DS1620ResetLow();
  bool found = false;
  for (const auto& v : board_->violations()) {
    found |= v.what.find("E pulse while a DS1620 transaction is open") != std::string::npos;
  }
  EXPECT_TRUE(found) << Describe(board_->violations());
}

}  // namespace
