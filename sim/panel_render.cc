// SPDX-License-Identifier: MIT
#include "sim/panel_render.h"

#include <algorithm>

#include "sim/char_rom.h"

namespace sim {
namespace {

// Builds the text panel from the board's state and the terminal strings that draw or blank it.
// PanelWidth and PanelLines settle the size in cells, PlacePanel decides whether and where that
// fits, and PanelDrawing and PanelErasing turn the place into cursor moves with text or spaces, or
// into an empty string when it does not fit.
constexpr int kInfoWidth = 21;  // "THIGH 0 TLOW 0 TCOM 0"

std::string Repeat(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string Pad(std::string ascii, int width) {
  if (static_cast<int>(ascii.size()) < width) ascii.append(width - ascii.size(), ' ');
  return ascii;
}

}  // namespace

int PanelWidth(int lcd_columns) {
  // The frame adds two cells: 16 columns give max(18, 22) = 22, 24 columns give 26.
  return std::max(lcd_columns + 2, kInfoWidth + 1);
}

std::string HalfDegrees(int count) {
  // The sign is written separately because -1 / 2 truncates to 0 and would lose it.
  const int magnitude = count < 0 ? -count : count;
  return std::string(count < 0 ? "-" : "") + std::to_string(magnitude / 2) +
         (magnitude % 2 ? ".5" : ".0");
}

std::vector<std::string> PanelLines(const Board& board, PanelCharset charset) {
  const Hd44780& lcd = board.lcd();
  const Ds1620& ds = board.thermometer();
  const int columns = lcd.columns();
  const int width = PanelWidth(columns);
  const bool ascii = charset == PanelCharset::kAscii;
  // Fills framed rows up to the panel's width, 4 spaces for 16 columns. PanelWidth is at least
  // columns + 2, so the count cannot go negative.
  const std::string tail(static_cast<std::size_t>(width - columns - 2), ' ');
  const char* side = ascii ? "|" : "\u2502";
  const std::string rule =
      ascii ? std::string(static_cast<std::size_t>(columns), '-') : Repeat("\u2500", columns);
  std::vector<std::string> lines;
  lines.push_back((ascii ? "+" + rule + "+" : "\u250C" + rule + "\u2510") + tail);
  for (int line = 0; line < 2; ++line) {
    std::string row = side;
    const std::string codes = lcd.VisibleCodes(line);
    for (char c : codes) {
      std::string glyph = lcd.state().display ? CharRomA00(static_cast<std::uint8_t>(c)) : " ";
      // A first byte of 0x80 or more starts a multi-byte glyph; replacing all of it keeps one cell
      // per character.
      if (ascii && static_cast<unsigned char>(glyph[0]) >= 0x80) glyph = "?";
      row += glyph;
    }
    lines.push_back(row + side + tail);
  }
  lines.push_back((ascii ? "+" + rule + "+" : "\u2514" + rule + "\u2518") + tail);
  // The degree sign is two bytes but one cell.
  if (ascii) {
    lines.push_back(Pad("DS1620 " + HalfDegrees(ds.state().temperature) + " C", width));
  } else {
    lines.push_back(Pad("DS1620 " + HalfDegrees(ds.state().temperature) + "\u00B0C", width + 1));
  }
  lines.push_back(
      Pad("TH " + HalfDegrees(ds.state().th) + "  TL " + HalfDegrees(ds.state().tl), width));
  lines.push_back(Pad(std::string("THIGH ") + (ds.state().thigh ? '1' : '0') + " TLOW " +
                          (ds.state().tlow ? '1' : '0') + " TCOM " + (ds.state().tcom ? '1' : '0'),
                      width));
  return lines;
}

// Has to copy each board value that PanelLines comes to depend on, or equal inputs could hide a
// changed panel.
PanelInputs PanelInputsOf(const Board& board) {
  const Hd44780State& lcd = board.lcd().state();
  const Ds1620& ds = board.thermometer();
  PanelInputs in;
  in.ddram = lcd.ddram;
  in.shift = lcd.shift;
  in.two_lines = lcd.two_lines;
  in.display_on = board.lcd().state().display;
  in.temperature = ds.state().temperature;
  in.th = ds.state().th;
  in.tl = ds.state().tl;
  in.thigh = ds.state().thigh;
  in.tlow = ds.state().tlow;
  in.tcom = ds.state().tcom;
  return in;
}

PanelPlace PlacePanel(int rows, int cols, int width, int height, bool full_screen) {
  PanelPlace p;
  // Strict comparisons keep the last row and column free: 7 lines from row 16 need 24 rows.
  auto fits_at = [&](int row, int col) { return row + height < rows && col + width < cols; };
  if (full_screen) {
    p.fits = fits_at(0, 0);
    return p;
  }
  if (cols >= 80 && fits_at(1, kPanelBesideColumn)) {
    p.fits = true;
    p.row = 1;
    p.col = kPanelBesideColumn;
  } else if (fits_at(kPanelBelowRow, 0)) {
    p.fits = true;
    p.row = kPanelBelowRow;
    p.col = 0;
  }
  return p;
}

CursorCodes CursorCodes::Ansi() {
  // Octal escapes end after three digits, so "\0337" is ESC and then 7. The terminal counts cells
  // from 1, hence the additions.
  return {"\0337", "\0338", [](int row, int col) {
            return "\033[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
          }};
}

std::string PanelDrawing(const std::vector<std::string>& lines, const PanelPlace& place,
                         const CursorCodes& codes) {
  if (!place.fits) return "";
  std::string out = codes.save;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += codes.move(place.row + static_cast<int>(i), place.col) + lines[i];
  }
  out += codes.restore;
  return out;
}

std::string PanelErasing(const PanelPlace& place, int width, int height, int rows, int cols,
                         const CursorCodes& codes) {
  if (!place.fits) return "";
  std::string blanks;
  for (int r = place.row; r < place.row + height && r < rows; ++r) {
    // If 80 columns shrink to 60, a panel 22 wide at column 52 gets 8 spaces per row, or 7 in the
    // last row. A row with nothing left on the screen is skipped.
    const int end = std::min(place.col + width, r == rows - 1 ? cols - 1 : cols);
    if (end <= place.col) continue;
    blanks +=
        codes.move(r, place.col) + std::string(static_cast<std::size_t>(end - place.col), ' ');
  }
  return blanks.empty() ? "" : codes.save + blanks + codes.restore;
}

}  // namespace sim
