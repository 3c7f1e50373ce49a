// SPDX-License-Identifier: MIT
// The HD44780 model driven straight on its pins: instruction set, the
// two-line memory layout, display shift, and the write cycle's timing.
#include "sim/hd44780.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/sim/lcd_pins.h"
#include "tests/support/violations.h"

namespace {

using simtest::LcdPins;
using testsupport::Describe;

class Lcd : public ::testing::Test {
 protected:
  sim::ViolationLog log_;
  sim::Hd44780 lcd_{16, &log_};
  LcdPins pins_{&lcd_};
};

TEST_F(Lcd, PowerOnResetStateBeforeAnyInstruction) {
  EXPECT_TRUE(lcd_.state().eight_bit);
  EXPECT_FALSE(lcd_.state().two_lines);
  EXPECT_FALSE(lcd_.state().display);
  EXPECT_TRUE(lcd_.state().increment);
  EXPECT_EQ(lcd_.state().address, 0);
  EXPECT_EQ(lcd_.state().shift, 0);
  for (int p = 0; p < 40; ++p) EXPECT_EQ(lcd_.ddram(0, p), 0x20);
}

TEST_F(Lcd, DriverInitSequenceIsOrdinaryInstructions) {
  pins_.Init();
  EXPECT_TRUE(lcd_.state().eight_bit);
  EXPECT_TRUE(lcd_.state().two_lines);
  EXPECT_TRUE(lcd_.state().display);
  EXPECT_FALSE(lcd_.state().cursor);
  EXPECT_FALSE(lcd_.state().blink);
  EXPECT_TRUE(lcd_.state().increment);
  EXPECT_FALSE(lcd_.state().entry_shift);
  EXPECT_EQ(lcd_.state().address, 0);
  EXPECT_EQ(lcd_.state().instructions, 6u);
  EXPECT_EQ(lcd_.state().characters, 0u);
  EXPECT_TRUE(log_.empty()) << Describe(log_);
}

TEST_F(Lcd, CharacterWritesRunFromLineOneIntoLineTwoAndBack) {
  pins_.Init();
  pins_.Cmd(0x80 | 0x26);
  pins_.Text("ABC");  // 0x26, 0x27, then 0x40
  EXPECT_EQ(lcd_.ddram(0, 0x26), 'A');
  EXPECT_EQ(lcd_.ddram(0, 0x27), 'B');
  EXPECT_EQ(lcd_.ddram(1, 0), 'C');
  EXPECT_EQ(lcd_.state().address, 0x41);
  pins_.Cmd(0x80 | 0x66);
  pins_.Text("XYZ");  // 0x66, 0x67, then 0x00
  EXPECT_EQ(lcd_.ddram(1, 0x26), 'X');
  EXPECT_EQ(lcd_.ddram(1, 0x27), 'Y');
  EXPECT_EQ(lcd_.ddram(0, 0), 'Z');
  EXPECT_EQ(lcd_.state().address, 0x01);
  EXPECT_EQ(lcd_.state().characters, 6u);
  EXPECT_TRUE(log_.empty()) << Describe(log_);
}

TEST_F(Lcd, DecrementingRunsTheOtherWayAcrossTheGaps) {
  pins_.Init();
  pins_.Cmd(0x04);  // entry mode: decrement, no shift
  pins_.Cmd(0x80 | 0x41);
  pins_.Text("ab");  // 0x41, 0x40
  EXPECT_EQ(lcd_.state().address, 0x27);
  pins_.Cmd(0x80 | 0x00);
  pins_.Text("c");
  EXPECT_EQ(lcd_.state().address, 0x67);
  EXPECT_EQ(lcd_.ddram(1, 1), 'a');
  EXPECT_EQ(lcd_.ddram(1, 0), 'b');
  EXPECT_EQ(lcd_.ddram(0, 0), 'c');
  // Cursor shifts move the counter the same way.
  pins_.Cmd(0x14);  // cursor right
  EXPECT_EQ(lcd_.state().address, 0x00);
  pins_.Cmd(0x10);  // cursor left
  EXPECT_EQ(lcd_.state().address, 0x67);
  EXPECT_TRUE(log_.empty()) << Describe(log_);
}

// The window of each line after n left shifts shows positions n, n+1, ...
// modulo 40; a right shift is 39 left shifts.
std::string Window(const std::string& line40, int first, int columns) {
  std::string w;
  for (int i = 0; i < columns; ++i) w.push_back(line40[static_cast<std::size_t>((first + i) % 40)]);
  return w;
}

TEST_F(Lcd, DisplayShiftMovesBothWindowsAndFortyShiftsComeHome) {
  pins_.Init();
  const std::string top = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
  const std::string bottom = "QRSTUVWXYZ!\"#$%&'()*+,-./:;<=>?@[]^_{|}~";
  pins_.Text(top.c_str());
  EXPECT_EQ(lcd_.state().address, 0x40);
  pins_.Text(bottom.c_str());
  EXPECT_EQ(lcd_.state().address, 0x00);
  EXPECT_EQ(lcd_.VisibleCodes(0), top.substr(0, 16));

  pins_.Cmd(0x18);  // display left
  EXPECT_EQ(lcd_.state().shift, 1);
  EXPECT_EQ(lcd_.VisibleCodes(0), Window(top, 1, 16));
  EXPECT_EQ(lcd_.VisibleCodes(1), Window(bottom, 1, 16));
  pins_.Cmd(0x1C);
  pins_.Cmd(0x1C);  // display right twice: one right of home
  EXPECT_EQ(lcd_.state().shift, 39);
  EXPECT_EQ(lcd_.VisibleCodes(0), Window(top, 39, 16));
  EXPECT_EQ(lcd_.VisibleCodes(1), Window(bottom, 39, 16));
  EXPECT_EQ(lcd_.state().address, 0x00);  // a display shift leaves the counter alone

  for (int i = 0; i < 38; ++i) pins_.Cmd(0x1C);
  EXPECT_EQ(lcd_.state().shift, 1);
  EXPECT_EQ(lcd_.VisibleCodes(1), Window(bottom, 1, 16));
  pins_.Cmd(0x1C);
  pins_.Cmd(0x1C);  // 40 right shifts from 39
  EXPECT_EQ(lcd_.state().shift, 39);
  pins_.Cmd(0x18);
  EXPECT_EQ(lcd_.state().shift, 0);
  for (int i = 0; i < 40; ++i) pins_.Cmd(0x18);
  EXPECT_EQ(lcd_.state().shift, 0);
  EXPECT_EQ(lcd_.VisibleCodes(0), top.substr(0, 16));
  EXPECT_TRUE(log_.empty()) << Describe(log_);
}

TEST_F(Lcd, ClearAfterShiftsBlanksUnshiftsAndRestoresIncrement) {
  pins_.Init();
  pins_.Text("Hello, world");
  for (int i = 0; i < 7; ++i) pins_.Cmd(0x18);
  pins_.Cmd(0x04);  // decrement
  pins_.Clear();
  EXPECT_EQ(lcd_.state().shift, 0);
  EXPECT_EQ(lcd_.state().address, 0);
  EXPECT_TRUE(lcd_.state().increment);
  for (int line = 0; line < 2; ++line) {
    for (int p = 0; p < 40; ++p) EXPECT_EQ(lcd_.ddram(line, p), 0x20);
  }
  pins_.Text("Hi");
  EXPECT_EQ(lcd_.VisibleCodes(0), "Hi              ");
  EXPECT_TRUE(log_.empty()) << Describe(log_);
}

TEST_F(Lcd, HomeUndoesTheShiftButKeepsTheMemory) {
  pins_.Init();
  pins_.Text("Hello");
  pins_.Cmd(0x1C);
  pins_.Cmd(0x02);
  pins_.Wait(2000);
  EXPECT_EQ(lcd_.state().shift, 0);
  EXPECT_EQ(lcd_.state().address, 0);
  EXPECT_EQ(lcd_.VisibleCodes(0), "Hello           ");
  EXPECT_TRUE(log_.empty()) << Describe(log_);
}

TEST_F(Lcd, EntryModeShiftMovesTheWindowWithEachCharacter) {
  pins_.Init();
  pins_.Cmd(0x07);       // increment and shift: the text runs in from the right
  pins_.Cmd(0x80 | 16);  // just right of the window
  pins_.Text("abc");
  EXPECT_EQ(lcd_.state().shift, 3);
  EXPECT_EQ(lcd_.VisibleCodes(0), std::string(13, ' ') + "abc");
  EXPECT_TRUE(log_.empty()) << Describe(log_);
}

TEST_F(Lcd, DisplayControlBitsAndFunctionSet) {
  pins_.Init();
  pins_.Cmd(0x0F);
  EXPECT_TRUE(lcd_.state().display);
  EXPECT_TRUE(lcd_.state().cursor);
  EXPECT_TRUE(lcd_.state().blink);
  pins_.Cmd(0x0A);
  EXPECT_FALSE(lcd_.state().display);
  EXPECT_TRUE(lcd_.state().cursor);
  EXPECT_FALSE(lcd_.state().blink);
  EXPECT_TRUE(log_.empty()) << Describe(log_);
}

TEST_F(Lcd, CgramWritesDoNotTouchTheDisplayMemory) {
  pins_.Init();
  pins_.Cmd(0x40 | 8);  // CGRAM address 8: character 1, row 0
  pins_.Data(0x1F);
  pins_.Data(0x11);
  EXPECT_EQ(lcd_.state().cgram[8], 0x1F);
  EXPECT_EQ(lcd_.state().cgram[9], 0x11);
  EXPECT_TRUE(lcd_.state().address_in_cgram);
  EXPECT_EQ(lcd_.state().address, 10);
  EXPECT_EQ(lcd_.VisibleCodes(0), std::string(16, ' '));
  pins_.Cmd(0x80);
  pins_.Data(0x01);  // show character 1
  EXPECT_FALSE(lcd_.state().address_in_cgram);
  EXPECT_EQ(lcd_.ddram(0, 0), 0x01);
  EXPECT_TRUE(log_.empty()) << Describe(log_);
}

TEST_F(Lcd, FourBitInterfaceTakesTwoHalves) {
  pins_.Init();
  pins_.Cmd(0x28);  // function set, 4-bit, two lines (one 8-bit transfer)
  EXPECT_FALSE(lcd_.state().eight_bit);
  // 'K' = 0x4B: high half 0x4 then low half 0xB, each on DB4-DB7.
  pins_.Data(0x40);
  EXPECT_EQ(lcd_.state().characters, 0u);
  pins_.Data(0xB0);
  EXPECT_EQ(lcd_.ddram(0, 0), 'K');
  EXPECT_EQ(lcd_.state().characters, 1u);
  EXPECT_TRUE(log_.empty()) << Describe(log_);
}

// A test that restarts the virtual clock under a module that lives on: the
// intervals of a correct sequence stay correct.
TEST(LcdClock, GoingBackIsNoBreach) {
  sim::ViolationLog log;
  sim::Hd44780 lcd(16, &log);
  LcdPins late(&lcd, 5000000);
  late.Init();
  LcdPins early(&lcd, 0);
  early.Init();
  early.Text("ok");
  EXPECT_EQ(lcd.VisibleCodes(0).substr(0, 2), "ok");
  EXPECT_TRUE(log.empty()) << Describe(log);
}

TEST(LcdWidths, VisibleWindowHasTheModulesWidth) {
  for (int columns : {16, 20, 24, 40}) {
    sim::Hd44780 lcd(columns, nullptr);
    LcdPins pins(&lcd);
    pins.Init();
    pins.Text("x");
    EXPECT_EQ(lcd.VisibleCodes(0), "x" + std::string(static_cast<std::size_t>(columns - 1), ' '));
    EXPECT_EQ(lcd.columns(), columns);
  }
}

// Each breach of the write cycle, provoked once. `needle` is part of what the
// log must say.
struct Breach {
  const char* name;
  void (*provoke)(LcdPins&);
  const char* needle;
};

const Breach kBreaches[] = {
    {"instruction while busy",
     [](LcdPins& p) {
       p.Cmd(0x38);
       // E high 10 us after the last fall, E low 10 us later: 20 us < 37 us.
       p.Wait(-1000 + 10);
       p.SetE(true);
       p.Wait(10);
       p.SetE(false);
     },
     "still executing"},
    {"instruction too soon after clear",
     [](LcdPins& p) {
       p.Cmd(0x01);  // the next falling edge 1.01 ms after clear's
       p.SetE(true);
       p.Wait(10);
       p.SetE(false);
     },
     "still executing"},
    {"E pulse too short",
     [](LcdPins& p) {
       p.SetData(0x38);
       p.Wait(1000);
       p.SetE(true);
       p.SetE(false);
     },
     "E pulse of 0 ns"},
    {"RS set-up before E rises",
     [](LcdPins& p) {
       p.SetData(0x41);
       p.Wait(1000);
       p.SetRs(true);
       p.SetE(true);
       p.Wait(1000);
       p.SetE(false);
     },
     "before E rose"},
    {"RS changed while E high",
     [](LcdPins& p) {
       p.SetData(0x41);
       p.Wait(1000);
       p.SetE(true);
       p.Wait(1);
       p.SetRs(true);
       p.Wait(1000);
       p.SetE(false);
     },
     "RS changed while E was high"},
    {"data set-up before E falls",
     [](LcdPins& p) {
       p.SetE(true);
       p.Wait(1000);
       p.SetData(0x41);
       p.SetE(false);
     },
     "before E fell"},
    {"data hold after E falls",
     [](LcdPins& p) {
       p.SetData(0x41);
       p.Wait(1000);
       p.SetE(true);
       p.Wait(1000);
       p.SetE(false);
       p.SetData(0x42);
     },
     "data changed 0 ns after E fell"},
    {"RS hold after E falls",
     [](LcdPins& p) {
       p.SetData(0x41);
       p.Wait(1000);
       p.SetE(true);
       p.Wait(1000);
       p.SetE(false);
       p.SetRs(true);
     },
     "RS changed 0 ns after E fell"},
};

TEST(LcdBreaches, EachIsRecordedOnce) {
  for (const Breach& b : kBreaches) {
    SCOPED_TRACE(b.name);
    sim::ViolationLog log;
    sim::Hd44780 lcd(16, &log);
    LcdPins pins(&lcd);
    pins.Init();
    ASSERT_TRUE(log.empty()) << Describe(log);
    b.provoke(pins);
    ASSERT_EQ(log.size(), 1u) << Describe(log);
    EXPECT_EQ(log[0].device, "lcd");
    EXPECT_NE(log[0].what.find(b.needle), std::string::npos) << log[0].what;
  }
}

TEST(LcdBreaches, AnInstructionWhileBusyIsIgnored) {
  sim::ViolationLog log;
  sim::Hd44780 lcd(16, &log);
  LcdPins pins(&lcd);
  pins.Init();
  pins.Cmd(0x01);
  pins.SetData('x');
  pins.SetRs(true);
  pins.Wait(1);
  pins.SetE(true);
  pins.Wait(1);
  pins.SetE(false);  // 1.002 ms after clear's falling edge: lost
  EXPECT_EQ(lcd.ddram(0, 0), 0x20);
  EXPECT_EQ(lcd.state().characters, 0u);
  pins.Wait(1000);
  pins.Data('y');
  EXPECT_EQ(lcd.ddram(0, 0), 'y');
}

}  // namespace
