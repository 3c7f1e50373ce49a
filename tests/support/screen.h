// SPDX-License-Identifier: MIT
// A small terminal screen model for end-to-end tests: enough of a VT100 to
// follow what the programs and the simulator's panel send (text, CR, LF, BS,
// bell, clear, cursor positioning, save/restore cursor, erase in line; colours
// and modes are read and ignored).
#pragma once

#include <string>
#include <vector>

namespace testsupport {

class Screen {
 public:
  Screen(int rows, int cols);
  void Feed(const std::string& bytes);
  // A resized terminal that does not rewrap (xterm): the rows and columns
  // that still fit keep their cells, new ones are blank, the cursor stays
  // inside.
  void Resize(int rows, int cols);

  // Row r (0-based) as UTF-8 text, trailing blanks removed.
  std::string Row(int r) const;
  // All rows joined with '\n'.
  std::string Text() const;
  bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  int bells() const { return bells_; }

 private:
  void Put(char32_t c);
  void LineFeed();
  void Csi(const std::string& params, char final);

  int rows_, cols_;
  std::vector<std::u32string> cells_;
  int row_ = 0, col_ = 0;
  int saved_row_ = 0, saved_col_ = 0;
  int bells_ = 0;
  bool wrap_pending_ = false;
  // Parser state.
  enum class State { kText, kEsc, kCsi, kOsc, kCharset } state_ = State::kText;
  std::string seq_;
  std::string utf8_;
  int utf8_left_ = 0;
};

}  // namespace testsupport
