// SPDX-License-Identifier: MIT
// The LCD driver against the simulated HD44780 on the simulated add-on, on
// the virtual clock: what the controller holds after each operation (display
// memory, address counter, display shift, modes), and that no correct
// sequence breaches the controller's timing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/clock.h"
#include "lcd/lcd.h"
#include "port/lpt.h"
#include "sim/board.h"
#include "tests/support/sim_board.h"

namespace {

using testsupport::Describe;

const char kTitle[] = "PC controlled LCD demonstration";  // 31 characters

class LcdOnBoard : public testsupport::SimBoardTest {
 protected:
  void TearDown() override {
    // Every sequence here is a correct one.
    EXPECT_TRUE(board_->violations().empty()) << Describe(board_->violations());
    SimBoardTest::TearDown();
  }
  const sim::Hd44780& lcd() const { return board_->lcd(); }
  // Line 0 or 1 of the display memory as text, all 40 positions.
  std::string Line(int line) const {
    std::string s;
    for (int p = 0; p < 40; ++p) s += static_cast<char>(lcd().ddram(line, p));
    return s;
  }
  static std::string Padded(const std::string& text) {
    return text + std::string(40 - text.size(), ' ');
  }
};

TEST_F(LcdOnBoard, InitLeavesTwoLineModeDisplayOnClearedAtAddressZero) {
  LCDInit();
  EXPECT_TRUE(lcd().state().eight_bit);
  EXPECT_TRUE(lcd().state().two_lines);
  EXPECT_TRUE(lcd().state().display);
  EXPECT_FALSE(lcd().state().cursor);
  EXPECT_FALSE(lcd().state().blink);
  EXPECT_TRUE(lcd().state().increment);
  EXPECT_FALSE(lcd().state().entry_shift);
  EXPECT_EQ(lcd().state().address, 0);
  EXPECT_EQ(lcd().state().shift, 0);
  EXPECT_EQ(Line(0), Padded(""));
  EXPECT_EQ(Line(1), Padded(""));
  EXPECT_EQ(lcd().state().instructions, 6u);
}

TEST_F(LcdOnBoard, InitAgainUndoesTextShiftCursorAndEntryMode) {
  LCDInit();
  LCDString("junk");
  LCDLine2();
  LCDString("more junk");
  LCDCmd(0x0F);  // cursor and blink on
  LCDCmd(0x04);  // decrement
  LCDCmd(kLcdShiftDisplayLeft);
  LCDInit();
  EXPECT_FALSE(lcd().state().cursor);
  EXPECT_FALSE(lcd().state().blink);
  EXPECT_TRUE(lcd().state().increment);
  EXPECT_EQ(lcd().state().address, 0);
  EXPECT_EQ(lcd().state().shift, 0);
  EXPECT_EQ(Line(0), Padded(""));
  EXPECT_EQ(Line(1), Padded(""));
}

TEST_F(LcdOnBoard, StringGoesToLineOneFromPositionZero) {
  LCDInit();
  LCDString(kTitle);
  EXPECT_EQ(Line(0), Padded(kTitle));
  EXPECT_EQ(Line(1), Padded(""));
  EXPECT_EQ(lcd().state().address, 31);
  EXPECT_EQ(lcd().VisibleCodes(0), std::string(kTitle).substr(0, lcd().columns()));
  EXPECT_EQ(lcd().state().characters, 31u);
}

TEST_F(LcdOnBoard, CodesAboveAsciiAreStoredUnchanged) {
  LCDInit();
  LCDString(
      "\xDF"
      "C \x7E\xE4\xF7\xFF");
  const std::uint8_t want[] = {0xDF, 'C', ' ', 0x7E, 0xE4, 0xF7, 0xFF};
  for (int p = 0; p < 7; ++p) EXPECT_EQ(lcd().ddram(0, p), want[p]) << "position " << p;
}

TEST_F(LcdOnBoard, EmptyStringChangesNothing) {
  LCDInit();
  LCDString("ab");
  const std::uint64_t before = board_->writes();
  LCDString("");
  EXPECT_EQ(board_->writes(), before);
  EXPECT_EQ(lcd().state().address, 2);
}

TEST_F(LcdOnBoard, Line2WritesFromTheFirstPositionOfLineTwo) {
  LCDInit();
  LCDString("first line");
  LCDLine2();
  EXPECT_EQ(lcd().state().address, 0x40);
  LCDString("second");
  EXPECT_EQ(Line(0), Padded("first line"));
  EXPECT_EQ(Line(1), Padded("second"));
  EXPECT_EQ(lcd().state().address, 0x46);
  // And again, after line 2 has text of its own.
  LCDLine2();
  LCDString("2nd");
  EXPECT_EQ(Line(1), Padded("2ndond"));
}

// The driver neither wraps nor clips: the 41st character of line 1 lands
// where the address counter goes after 0x27, the first position of line 2.
TEST_F(LcdOnBoard, CharactersPastPosition40RunOnIntoLineTwo) {
  LCDInit();
  const std::string text = "0123456789012345678901234567890123456789ABCDE";
  LCDString(text.c_str());
  EXPECT_EQ(Line(0), text.substr(0, 40));
  EXPECT_EQ(Line(1), Padded("ABCDE"));
  EXPECT_EQ(lcd().state().address, 0x45);
}

TEST_F(LcdOnBoard, DisplayShiftsMoveTheWindowModulo40) {
  LCDInit();
  LCDString(kTitle);
  for (int i = 0; i < 15; ++i) LCDCmd(kLcdShiftDisplayLeft);
  EXPECT_EQ(lcd().state().shift, 15);
  EXPECT_EQ(lcd().VisibleCodes(0), std::string(kTitle).substr(15, lcd().columns()));
  for (int i = 0; i < 25; ++i) LCDCmd(kLcdShiftDisplayLeft);
  EXPECT_EQ(lcd().state().shift, 0) << "40 left shifts bring the window back";
  LCDCmd(kLcdShiftDisplayRight);
  EXPECT_EQ(lcd().state().shift, 39);
  // The window now starts at position 39: one blank, then the title.
  EXPECT_EQ(lcd().VisibleCodes(0), (" " + std::string(kTitle)).substr(0, lcd().columns()));
  EXPECT_EQ(lcd().state().address, 31) << "display shifts leave the address counter alone";
  EXPECT_EQ(Line(0), Padded(kTitle));
}

TEST_F(LcdOnBoard, ClearAfterShiftsGivesABlankUnshiftedDisplay) {
  LCDInit();
  LCDString(kTitle);
  LCDLine2();
  LCDString("line two");
  for (int i = 0; i < 7; ++i) LCDCmd(kLcdShiftDisplayLeft);
  LCDCmd(kLcdShiftDisplayRight);
  ASSERT_EQ(lcd().state().shift, 6);
  LCDClear();
  EXPECT_EQ(lcd().state().shift, 0);
  EXPECT_EQ(lcd().state().address, 0);
  EXPECT_EQ(Line(0), Padded(""));
  EXPECT_EQ(Line(1), Padded(""));
  LCDString("new");
  EXPECT_EQ(Line(0), Padded("new"));
  EXPECT_EQ(lcd().VisibleCodes(0).substr(0, 3), "new");
}

TEST_F(LcdOnBoard, HomeUndoesTheShiftAndKeepsTheText) {
  LCDInit();
  LCDString(kTitle);
  for (int i = 0; i < 3; ++i) LCDCmd(kLcdShiftDisplayLeft);
  LCDHome();
  EXPECT_EQ(lcd().state().shift, 0);
  EXPECT_EQ(lcd().state().address, 0);
  EXPECT_EQ(Line(0), Padded(kTitle));
  LCDString("pc");
  EXPECT_EQ(Line(0).substr(0, 5), "pc co");
}

}  // namespace
