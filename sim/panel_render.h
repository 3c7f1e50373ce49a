// SPDX-License-Identifier: MIT
// The panel: the LCD as a person would see it, framed, with the DS1620's
// temperature, trip points and thermostat outputs beneath, and where it goes
// on a terminal. Pure functions of the board's state, so they can be tested;
// host/ writes the result to the terminal.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/board.h"

namespace sim {

// What the terminal can show: UTF-8 (box-drawing characters, the degree
// sign, the character ROM's glyphs), or plain ASCII under a locale that is
// not UTF-8 (LC_ALL=C).
enum class PanelCharset { kUtf8, kAscii };

// The panel's lines, each exactly panel_width(columns) cells:
//   +----------------+     (box-drawing characters; in ASCII + - |)
//   |Hello           |     the visible window; blank while the display is off
//   |World           |
//   +----------------+
//   DS1620 22.5°C          (in ASCII "22.5 C")
//   TH 25.0  TL 20.0
//   THIGH 0 TLOW 0 TCOM 0
// In ASCII, a character ROM glyph that is not ASCII is shown as '?'.
std::vector<std::string> PanelLines(const Board& board, PanelCharset charset = PanelCharset::kUtf8);
int PanelWidth(int lcd_columns);

// Everything of the board that PanelLines reads: equal inputs, equal lines.
// Taking and comparing them costs a few hundred bytes of copying, where the
// lines cost thousands of instructions and allocations; the panel is asked
// after every register access.
struct PanelInputs {
  std::array<std::array<std::uint8_t, 40>, 2> ddram{};
  int shift = 0;
  bool two_lines = false;
  bool display_on = false;
  int temperature = 0;  // half-degree counts
  int th = 0;
  int tl = 0;
  bool thigh = false;
  bool tlow = false;
  bool tcom = false;
  bool operator==(const PanelInputs&) const = default;
};
PanelInputs PanelInputsOf(const Board& board);
constexpr int kPanelHeight = 7;

// A half-degree count as degrees with one decimal: 45 -> "22.5", -1 -> "-0.5".
std::string HalfDegrees(int count);

struct PanelPlace {
  bool fits = false;
  int row = 0;  // 0-based top-left cell
  int col = 0;
};

// Beside the console's text from column 52 when the terminal is wide enough,
// else below it from row 16; never touching the last row or column (so the
// terminal never scrolls or wraps). full_screen: a terminal of its own, from
// the top-left corner.
PanelPlace PlacePanel(int rows, int cols, int width, int height, bool full_screen);

constexpr int kPanelBesideColumn = 52;
constexpr int kPanelBelowRow = 16;

// How the terminal saves, moves and restores the cursor (from its terminfo
// entry; Ansi() is what xterm, the Linux console, screen and tmux take).
struct CursorCodes {
  std::string save;
  std::string restore;
  std::function<std::string(int row, int col)> move;  // 0-based cell
  static CursorCodes Ansi();
};

// The bytes that draw the lines at the place in one go: save the cursor
// (ESC 7), position each line absolutely (ESC [ row ; col H), restore the
// cursor (ESC 8). Nothing else is changed: no scrolling, no erasing.
std::string PanelDrawing(const std::vector<std::string>& lines, const PanelPlace& place,
                         const CursorCodes& codes = CursorCodes::Ansi());

// The bytes that blank a panel of width x height drawn at `place`, on a
// terminal now rows x cols (after a resize): spaces over each of its cells
// that is still on the screen, never into the last cell of the last row (so
// the terminal does not scroll), the cursor saved and restored around them.
// "" when nothing of it is on the screen.
std::string PanelErasing(const PanelPlace& place, int width, int height, int rows, int cols,
                         const CursorCodes& codes = CursorCodes::Ansi());

}  // namespace sim
