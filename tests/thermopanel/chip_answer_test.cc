// SPDX-License-Identifier: MIT
// A reading is reported only when a DS1620 gave it: bits 3 and 2 of the
// chip's configuration register read 1 and 0, while a DQ line that no chip
// drives reads all ones (released) or all zeros (held low).
#include <gtest/gtest.h>

#include <cstdint>

#include "host/clock.h"
#include "tests/support/recording_port.h"
#include "tests/support/sim_board.h"
#include "thermopanel/reading.h"

namespace {

class ChipOnTheBoard : public testsupport::SimBoardTest {
 protected:
  ChipOnTheBoard() : SimBoardTest("23.5") {}
};

TEST_F(ChipOnTheBoard, TheSimulatedChipAnswers) {
  const Reading reading = TakeReading();
  EXPECT_TRUE(ChipAnswered(reading)) << static_cast<int>(reading.config);
  EXPECT_EQ(reading.temperature, 47);  // 23.5 C in half degrees
}

TEST(NoChip, AReleasedOrAHeldLineIsNoAnswer) {
  host::UseVirtualClock();
  for (const std::uint8_t status : {std::uint8_t{0x00}, std::uint8_t{0xFF}}) {
    testsupport::RecordedRegisters r = testsupport::InstallRecordedRegisters();
    r.registers->status_idle = status;
    const Reading reading = TakeReading();
    EXPECT_FALSE(ChipAnswered(reading)) << "status " << static_cast<int>(status)
                                        << ", configuration " << static_cast<int>(reading.config);
  }
}

}  // namespace
