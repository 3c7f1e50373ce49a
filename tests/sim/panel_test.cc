// SPDX-License-Identifier: MIT
// The panel's rendering: the character ROM, the lines, where they go on a
// terminal, and that drawing them leaves the console's text and cursor alone
// (checked on the test support's terminal model).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "sim/char_rom.h"
#include "sim/panel_render.h"
#include "tests/sim/ds1620_pins.h"
#include "tests/sim/lcd_pins.h"
#include "tests/support/screen.h"

namespace {

TEST(CharRom, A00Glyphs) {
  struct Case {
    std::uint8_t code;
    const char* utf8;
  };
  const Case cases[] = {
      {0x41, "A"},
      {0x20, " "},
      {0x7D, "}"},
      {0x5C, "\u00A5"},
      {0x7E, "\u2192"},
      {0x7F, "\u2190"},
      {0xDF, "\u00B0"},
      {0xA1, "\uFF61"},
      {0xB1, "\uFF71"},
      {0xDE, "\uFF9E"},
      {0xE4, "\u03BC"},
      {0xF4, "\u03A9"},
      {0xF7, "\u03C0"},
      {0xE0, "\u03B1"},
      {0xFF, "\u2588"},
      {0x00, sim::kCgramPlaceholder},
      {0x07, sim::kCgramPlaceholder},
      {0x0F, sim::kCgramPlaceholder},
      {0x10, " "},
      {0x80, " "},
      {0xA0, " "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sim::CharRomA00(c.code), c.utf8) << static_cast<int>(c.code);
  }
}

// The East Asian wide ranges a terminal gives two cells.
bool Wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

TEST(CharRom, EveryCodeIsOneTerminalCell) {
  for (int code = 0; code < 256; ++code) {
    const std::string g = sim::CharRomA00(static_cast<std::uint8_t>(code));
    ASSERT_FALSE(g.empty());
    const auto lead = static_cast<unsigned char>(g[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    ASSERT_EQ(g.size(), length) << code;  // exactly one code point
    char32_t c = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (g[i] & 0x3F);
    EXPECT_GE(c, 0x20u) << code;  // no control characters reach the terminal
    EXPECT_FALSE(Wide(c)) << code;
  }
}

TEST(PanelText, HalfDegrees) {
  EXPECT_EQ(sim::HalfDegrees(45), "22.5");
  EXPECT_EQ(sim::HalfDegrees(0), "0.0");
  EXPECT_EQ(sim::HalfDegrees(-1), "-0.5");
  EXPECT_EQ(sim::HalfDegrees(-110), "-55.0");
  EXPECT_EQ(sim::HalfDegrees(250), "125.0");
}

// Drives the board's LCD through the registers as the driver does.
void LcdWrite(sim::Board& board, std::uint64_t& t, bool rs, std::uint8_t byte) {
  board.WriteRegister(0, byte, t += 1000);
  const std::uint8_t rs_bits = rs ? 0x00 : 0x02;
  board.WriteRegister(2, static_cast<std::uint8_t>(0x01 | rs_bits), t += 1000);
  board.WriteRegister(2, rs_bits, t += 1000);
  board.WriteRegister(2, static_cast<std::uint8_t>(0x01 | rs_bits), t += 1000);
}

class Panel : public ::testing::Test {
 protected:
  void Show(const char* line1, const char* line2) {
    for (int b : {0x38, 0x38, 0x38, 0x0C, 0x06, 0x01}) {
      LcdWrite(board_, t_, false, static_cast<std::uint8_t>(b));
    }
    t_ += 2000;
    for (const char* p = line1; *p; ++p) LcdWrite(board_, t_, true, static_cast<std::uint8_t>(*p));
    LcdWrite(board_, t_, false, 0xC0);
    for (const char* p = line2; *p; ++p) LcdWrite(board_, t_, true, static_cast<std::uint8_t>(*p));
  }
  sim::Board board_{sim::BoardConfig{}};
  std::uint64_t t_ = 1000;
};

TEST_F(Panel, LinesFrameTheWindowAndShowTheThermometer) {
  Show(
      "Temp\xDF"
      "C",
      "\xB1\x5C");
  const auto lines = sim::PanelLines(board_);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(sim::kPanelHeight));
  EXPECT_EQ(
      lines[0], "\u250C" + [] {
        std::string s;
        for (int i = 0; i < 16; ++i) s += "\u2500";
        return s;
      }() + "\u2510    ");
  EXPECT_EQ(lines[1], "\u2502Temp\u00B0C          \u2502    ");
  EXPECT_EQ(lines[2], "\u2502\uFF71\u00A5              \u2502    ");
  EXPECT_EQ(lines[4], "DS1620 0.0\u00B0C          ");
  EXPECT_EQ(lines[5], "TH 25.0  TL 20.0      ");
  EXPECT_EQ(lines[6], "THIGH 0 TLOW 0 TCOM 0 ");
}

// Under a locale that is not UTF-8 every byte is ASCII: the frame of + - |,
// the degree sign as a space before the C, and the glyphs ASCII lacks (the
// ROM's degree sign, katakana, yen sign) as '?'; the cells stay where they
// are in UTF-8.
TEST_F(Panel, AsciiLinesHaveTheSameCellsInPlainCharacters) {
  Show(
      "Temp\xDF"
      "C",
      "\xB1\x5C");
  const auto lines = sim::PanelLines(board_, sim::PanelCharset::kAscii);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(sim::kPanelHeight));
  EXPECT_EQ(lines[0], "+----------------+    ");
  EXPECT_EQ(lines[1], "|Temp?C          |    ");
  EXPECT_EQ(lines[2], "|??              |    ");
  EXPECT_EQ(lines[3], "+----------------+    ");
  EXPECT_EQ(lines[4], "DS1620 0.0 C          ");
  EXPECT_EQ(lines[5], "TH 25.0  TL 20.0      ");
  EXPECT_EQ(lines[6], "THIGH 0 TLOW 0 TCOM 0 ");
  for (const std::string& line : lines) {
    for (char c : line) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << line;
  }
}

TEST_F(Panel, DisplayOffShowsBlankGlass) {
  Show("Hello", "");
  LcdWrite(board_, t_, false, 0x08);
  EXPECT_EQ(sim::PanelLines(board_)[1], "\u2502" + std::string(16, ' ') + "\u2502    ");
}

TEST(PanelPlace, BesideBelowOrNowhere) {
  struct Case {
    int rows, cols, width;
    bool fits;
    int row, col;
  };
  const Case cases[] = {
      {24, 80, 22, true, 1, 52},   // beside, ending at column 74
      {30, 100, 42, true, 1, 52},  // a 40-column module beside on a wide terminal
      {24, 80, 42, true, 16, 0},   // ...below on an 80-column one
      {30, 94, 42, true, 16, 0},   // ...and on 94: column 52 + 42 would reach the last column
      {30, 95, 42, true, 1, 52},   // 95 columns: beside, ending at column 93
      {24, 79, 22, true, 16, 0},   // a 16-column module: beside only from 80 columns
      {24, 60, 22, true, 16, 0},   // narrow: below the text
      {23, 60, 22, false, 0, 0},   // 16 + 7 rows would reach the last row
      {24, 22, 22, false, 0, 0},   // would touch the last column
  };
  for (const Case& c : cases) {
    const sim::PanelPlace p = sim::PlacePanel(c.rows, c.cols, c.width, 7, false);
    EXPECT_EQ(p.fits, c.fits) << c.rows << "x" << c.cols;
    if (c.fits) {
      EXPECT_EQ(p.row, c.row);
      EXPECT_EQ(p.col, c.col);
    }
  }
  const sim::PanelPlace own = sim::PlacePanel(10, 30, 22, 7, true);
  EXPECT_TRUE(own.fits);
  EXPECT_EQ(own.row, 0);
  EXPECT_EQ(own.col, 0);
}

TEST_F(Panel, DrawingLeavesTheConsoleTextAndCursorAlone) {
  Show("Hello", "World");
  testsupport::Screen screen(24, 80);
  screen.Feed("1. Set High Temperature point\r\n0. Quit\r\n\r\nChoice: 4");
  const int row = screen.cursor_row(), col = screen.cursor_col();
  const std::string drawing =
      sim::PanelDrawing(sim::PanelLines(board_), sim::PlacePanel(24, 80, 22, 7, false));
  ASSERT_EQ(drawing.rfind("\0337", 0), 0u);
  ASSERT_EQ(drawing.substr(drawing.size() - 2), "\0338");
  EXPECT_EQ(drawing.find('\n'), std::string::npos);
  EXPECT_EQ(drawing.find('\r'), std::string::npos);
  screen.Feed(drawing);
  EXPECT_EQ(screen.cursor_row(), row);
  EXPECT_EQ(screen.cursor_col(), col);
  EXPECT_EQ(screen.Row(0), "1. Set High Temperature point");
  EXPECT_EQ(screen.Row(2).substr(0, 52), std::string(52, ' '));
  EXPECT_EQ(screen.Row(2).substr(52), "\u2502Hello           \u2502");
  EXPECT_EQ(screen.Row(3).substr(52), "\u2502World           \u2502");
  EXPECT_EQ(screen.Row(3).substr(0, 9), "Choice: 4");
  // Typing goes on where it was.
  screen.Feed("2");
  EXPECT_EQ(screen.Row(3).substr(0, 10), "Choice: 42");
}

// After a resize the old panel is blanked where it was, cell for cell, on
// what is left of the screen: the console's text beside it stays, and the
// last cell of the last row is never written (the terminal would scroll).
TEST_F(Panel, ErasingBlanksTheOldPanelAndLeavesTheText) {
  Show("Hello", "World");
  struct Case {
    const char* what;
    int rows, cols;  // the terminal after the resize
    int blank_rows;  // rows of the old panel still on the screen
  };
  const Case cases[] = {
      {"same size", 24, 80, 7},
      {"narrower: cut at column 60", 24, 60, 7},
      {"shorter: rows 1 to 5 left", 6, 80, 5},
  };
  const sim::PanelPlace beside = sim::PlacePanel(24, 80, 22, 7, false);
  ASSERT_TRUE(beside.fits);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::Screen screen(24, 80);
    screen.Feed("1. Set High Temperature point\r\n0. Quit\r\n\r\nChoice: 4");
    const int row = screen.cursor_row(), col = screen.cursor_col();
    screen.Feed(sim::PanelDrawing(sim::PanelLines(board_), beside));
    ASSERT_EQ(screen.Row(2).substr(52), "\u2502Hello           \u2502");
    const std::string erasing = sim::PanelErasing(beside, 22, 7, c.rows, c.cols);
    screen.Feed(erasing);
    EXPECT_EQ(screen.cursor_row(), row);
    EXPECT_EQ(screen.cursor_col(), col);
    EXPECT_EQ(screen.Row(0), "1. Set High Temperature point");
    EXPECT_EQ(screen.Row(3).substr(0, 52).find_first_not_of(' ', 9), std::string::npos);
    EXPECT_EQ(screen.Row(3).substr(0, 9), "Choice: 4");
    // Every cell of the old panel still on the screen is blank; on a real
    // terminal the cells beyond the new width are gone with the resize.
    const int end = std::min(52 + 22, c.cols);
    for (int r = 1; r < 1 + c.blank_rows; ++r) {
      std::string text = screen.Row(r);
      text.resize(std::max<std::size_t>(text.size(), static_cast<std::size_t>(end)), ' ');
      EXPECT_EQ(text.substr(52, static_cast<std::size_t>(end - 52)),
                std::string(static_cast<std::size_t>(end - 52), ' '))
          << "row " << r;
    }
    EXPECT_EQ(erasing.find('\n'), std::string::npos);
  }
  // On a terminal of 6 rows and 74 columns the panel's row 5 is the last
  // row, and its last cell the screen's last: 21 blanks there, not 22.
  const std::string tight = sim::PanelErasing(beside, 22, 7, 6, 74);
  EXPECT_EQ(tight.substr(tight.size() - (7 + 21 + 2)),
            "\033[6;53H" + std::string(21, ' ') + "\0338");
  // Nothing to blank where the panel was not drawn.
  EXPECT_EQ(sim::PanelErasing(sim::PanelPlace{}, 22, 7, 24, 80), "");
}

// The panel is drawn again only when its inputs change, so every change of
// the board that changes the lines has to change the inputs: each step below
// is one such change (or one that changes nothing shown), checked against
// the lines themselves.
TEST_F(Panel, EveryChangeOfTheLinesIsAChangeOfTheInputs) {
  Show("Hello", "World");
  simtest::WirePins ds(&board_.thermometer(), t_);
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  // Counts are half degrees, nine bits, two's complement.
  auto write_th = [&](unsigned count) { ds.CommandWrite(0x01, count), ds.Wait(20000); };
  auto write_tl = [&](unsigned count) { ds.CommandWrite(0x02, count), ds.Wait(20000); };
  auto convert_at = [&](double celsius) {
    board_.thermometer().SetSensedCelsius(celsius);
    ds.Wait(1100000);  // one conversion of the continuous ones
  };
  // Each step changes one input (thigh and tcom move together by nature).
  const std::vector<Step> steps = {
      {"a character", [&] { LcdWrite(board_, t_, true, 'x'); }},
      {"a character on line 2",
       [&] { LcdWrite(board_, t_, false, 0xC8), LcdWrite(board_, t_, true, 'y'); }},
      {"a character out of the window",
       [&] { LcdWrite(board_, t_, false, 0xA0), LcdWrite(board_, t_, true, 'z'); }},
      {"shift left", [&] { LcdWrite(board_, t_, false, 0x18); }},
      {"shift right", [&] { LcdWrite(board_, t_, false, 0x1C); }},
      {"cursor on (not shown)", [&] { LcdWrite(board_, t_, false, 0x0E); }},
      {"display off", [&] { LcdWrite(board_, t_, false, 0x08); }},
      {"display on", [&] { LcdWrite(board_, t_, false, 0x0C); }},
      {"one-line mode", [&] { LcdWrite(board_, t_, false, 0x30); }},
      {"two-line mode", [&] { LcdWrite(board_, t_, false, 0x38); }},
      {"CGRAM write", [&] { LcdWrite(board_, t_, false, 0x40), LcdWrite(board_, t_, true, 0x1F); }},
      {"TH 100", [&] { write_th(200); }},
      {"TL -20", [&] { write_tl(512 - 40); }},
      {"a conversion at 40", [&] { ds.CommandOnly(0xEE), convert_at(40.0); }},
      {"TH 30", [&] { write_th(60); }},
      {"a conversion at or above TH", [&] { convert_at(40.0); }},
      {"TH 100 again", [&] { write_th(200); }},
      {"a conversion below TH (TCOM stays)", [&] { convert_at(40.0); }},
      {"a conversion at -3.5", [&] { convert_at(-3.5); }},
      {"TL 0", [&] { write_tl(0); }},
      {"a conversion at or below TL", [&] { convert_at(-3.5); }},
      {"TL -20 again", [&] { write_tl(512 - 40); }},
      {"a conversion above TL (TLOW goes)", [&] { convert_at(-3.5); }},
  };
  for (const Step& step : steps) {
    const auto lines = sim::PanelLines(board_);
    const sim::PanelInputs inputs = sim::PanelInputsOf(board_);
    step.act();
    t_ = std::max(t_, ds.now());
    if (sim::PanelLines(board_) != lines) {
      EXPECT_FALSE(sim::PanelInputsOf(board_) == inputs) << step.what;
    }
  }
  // The steps did change what is shown, the thermometer's part too.
  EXPECT_NE(sim::PanelLines(board_)[4].find("-3.5"), std::string::npos);
  EXPECT_EQ(sim::PanelLines(board_)[5].find("TH 100.0  TL -20.0"), 0u);
}

}  // namespace
