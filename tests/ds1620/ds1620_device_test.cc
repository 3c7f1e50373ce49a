// SPDX-License-Identifier: MIT
// The DS1620 driver against the simulated chip on the simulated add-on, on
// the virtual clock: values written come back through the chip, the chip's
// whole range reads through the real driver, the configuration clears the
// flags, correct sequences (LCD writes between transactions included) breach
// nothing, and the wrong ones are caught.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ds1620/ds1620.h"
#include "host/clock.h"
#include "lcd/lcd.h"
#include "port/lpt.h"
#include "sim/board.h"
#include "tests/support/sim_board.h"

namespace {

using testsupport::Describe;

bool Logged(const sim::ViolationLog& log, const std::string& device, const std::string& what) {
  for (const auto& v : log) {
    if (v.device == device && v.what.find(what) != std::string::npos) return true;
  }
  return false;
}

// A half-degree count as the nine bits on the wire.
std::uint16_t Code(int count) {
  return static_cast<std::uint16_t>(count & 0x1FF);
}

constexpr std::uint8_t kStopConvert = 0x22;  // lets the running conversion finish, then stops

class Ds1620OnBoard : public testsupport::SimBoardTest {
 protected:
  Ds1620OnBoard() : SimBoardTest("21.5") {}

  // The thermostat's start-up: configuration, continuous conversion, 1 s.
  void StartUp() {
    DS1620Config(0x00);
    DS1620CommandOnly(kDs1620StartConvert);
    delay(1000);
  }
  const sim::Ds1620& chip() {
    board_->AdvanceTo(host::NowMicros());
    return board_->thermometer();
  }
  void ExpectNoViolations() {
    EXPECT_TRUE(board_->violations().empty()) << Describe(board_->violations());
  }
};

TEST_F(Ds1620OnBoard, StartUpConvertsContinuously) {
  StartUp();
  EXPECT_TRUE(chip().state().converting);
  EXPECT_EQ(chip().config() & (sim::kDs1620OneShot | sim::kDs1620Cpu), 0);
  EXPECT_EQ(DS1620CommandRead(kDs1620ReadTemperature), Code(43));
  delay(2000);
  EXPECT_TRUE(chip().state().converting) << "still converting two conversions later";
  ExpectNoViolations();
}

TEST_F(Ds1620OnBoard, WrittenSetPointsReadBack) {
  StartUp();
  const int counts[] = {-110, -50, -1, 0, 1, 50, 249, 250};
  const int n = sizeof counts / sizeof counts[0];
  for (int i = 0; i < n; ++i) {
    const int th = counts[i];
    const int tl = counts[n - 1 - i];
    DS1620CommandWrite(kDs1620WriteTH, static_cast<std::int16_t>(th));
    DS1620CommandWrite(kDs1620WriteTL, static_cast<std::int16_t>(tl));
    EXPECT_EQ(chip().state().th, th);
    EXPECT_EQ(chip().state().tl, tl);
    EXPECT_EQ(DS1620CommandRead(kDs1620ReadTH), Code(th)) << "TH " << th;
    EXPECT_EQ(DS1620CommandRead(kDs1620ReadTL), Code(tl)) << "TL " << tl;
  }
  ExpectNoViolations();
}

// The chip's whole range, set through the sensor's back door and read
// through the real driver, with the chip's own limits beyond it.
TEST_F(Ds1620OnBoard, WholeRangeReadsThroughTheDriver) {
  StartUp();
  for (int count = -110; count <= 250; ++count) {
    board_->thermometer().SetSensedCelsius(count / 2.0);
    delay(800);  // the conversion under way ends within 750 ms
    ASSERT_EQ(DS1620CommandRead(kDs1620ReadTemperature), Code(count)) << count / 2.0 << " C";
  }
  board_->thermometer().SetSensedCelsius(140.0);
  delay(800);
  EXPECT_EQ(DS1620CommandRead(kDs1620ReadTemperature), Code(250));
  board_->thermometer().SetSensedCelsius(-70.0);
  delay(800);
  EXPECT_EQ(DS1620CommandRead(kDs1620ReadTemperature), Code(-110));
  ExpectNoViolations();
}

TEST_F(Ds1620OnBoard, ConfigZeroClearsTheLatchedFlags) {
  StartUp();
  // 21.5 C (count 43) is at or above TH and at or below TL: both flags latch
  // at the next conversion.
  DS1620CommandWrite(kDs1620WriteTH, 20);
  DS1620CommandWrite(kDs1620WriteTL, 60);
  DS1620CommandOnly(kStopConvert);
  delay(1000);
  ASSERT_FALSE(chip().state().converting);
  ASSERT_EQ(chip().config() & (sim::kDs1620Thf | sim::kDs1620Tlf),
            sim::kDs1620Thf | sim::kDs1620Tlf);
  DS1620Config(0x00);
  EXPECT_EQ(chip().config() & (sim::kDs1620Thf | sim::kDs1620Tlf), 0);
  EXPECT_EQ(chip().config() & (sim::kDs1620OneShot | sim::kDs1620Cpu), 0);
  ExpectNoViolations();
}

// What the thermostat does: LCD writes between whole transactions, with DQ
// (the LCD's RS) left high or low by each transaction.
TEST_F(Ds1620OnBoard, LcdWritesBetweenTransactionsBreachNothing) {
  LCDInit();
  StartUp();
  for (int pass = 0; pass < 3; ++pass) {
    const std::uint16_t t = DS1620CommandRead(kDs1620ReadTemperature);
    const std::uint16_t th = DS1620CommandRead(kDs1620ReadTH);
    const std::uint16_t tl = DS1620CommandRead(kDs1620ReadTL);
    EXPECT_EQ(t, Code(43));
    LCDClear();
    LCDString("T ");
    LCDData(static_cast<std::uint8_t>('0' + t % 10));
    LCDLine2();
    LCDString(th == Code(50) && tl == Code(40) ? "factory" : "set");
    DS1620CommandWrite(kDs1620WriteTH, 50);  // leaves DQ low
    LCDCmd(kLcdShiftDisplayLeft);
    LCDCmd(kLcdShiftDisplayRight);
  }
  EXPECT_EQ(board_->lcd().VisibleCodes(0).substr(0, 3), "T 3");
  EXPECT_EQ(board_->lcd().VisibleCodes(1).substr(0, 7), "factory");
  ExpectNoViolations();
}

TEST_F(Ds1620OnBoard, LcdWriteInsideATransactionIsCaught) {
  LCDInit();
  StartUp();
  ASSERT_TRUE(board_->violations().empty()) << Describe(board_->violations());
  DS1620WriteCommand(kDs1620ReadTemperature);
  LCDData('x');
  DS1620Read();
  EXPECT_TRUE(Logged(board_->violations(), "lcd", "DS1620 transaction is open"))
      << Describe(board_->violations());
}

// Without the guard two writes back to back start the second inside the
// EEPROM write of the first; the command-and-write helper waits it out.
TEST_F(Ds1620OnBoard, BackToBackWritesNeedTheGuard) {
  StartUp();
  DS1620WriteCommand(kDs1620WriteTH);
  DS1620WriteData(60);
  DS1620WriteCommand(kDs1620WriteTL);
  DS1620WriteData(30);
  EXPECT_TRUE(
      Logged(board_->violations(), "ds1620", "EEPROM write started while one is in progress"))
      << Describe(board_->violations());
}

TEST_F(Ds1620OnBoard, BackToBackCommandWritesAreGuarded) {
  StartUp();
  DS1620CommandWrite(kDs1620WriteTH, 60);
  DS1620CommandWrite(kDs1620WriteTL, 30);
  DS1620CommandWrite(kDs1620WriteTH, 61);
  EXPECT_EQ(chip().state().th, 61);
  EXPECT_EQ(chip().state().tl, 30);
  ExpectNoViolations();
}

}  // namespace
