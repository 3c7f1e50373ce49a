// SPDX-License-Identifier: MIT
#include "tests/support/screen.h"

#include <algorithm>
#include <cstdlib>

namespace testsupport {

// Turns a terminal's byte stream into a grid of code points with a cursor. Feed is a state machine
// that takes one byte at a time and keeps its state between calls, so an escape sequence or a
// UTF-8 character may be split over two chunks. Characters go to Put, newlines to LineFeed and
// finished control sequences to Csi, which all work on the same cursor and pending-wrap flag. Row
// and Text encode the grid back to UTF-8.
Screen::Screen(int rows, int cols)
    : rows_(rows), cols_(cols), cells_(rows, std::u32string(cols, U' ')) {}

void Screen::Resize(int rows, int cols) {
  // Rows are cut or added at the bottom. Added ones already have the new width; the loop below
  // fits the rows that were kept.
  cells_.resize(static_cast<std::size_t>(rows),
                std::u32string(static_cast<std::size_t>(cols), U' '));
  for (auto& row : cells_) row.resize(static_cast<std::size_t>(cols), U' ');
  rows_ = rows;
  cols_ = cols;
  row_ = std::min(row_, rows - 1);
  col_ = std::min(col_, cols - 1);
  // The cursor may no longer stand in the last column, so a postponed wrap is dropped.
  wrap_pending_ = false;
}

void Screen::Feed(const std::string& bytes) {
  for (unsigned char b : bytes) {
    switch (state_) {
      case State::kText:
        if (utf8_left_ > 0) {
          if ((b & 0xC0) == 0x80) {
            utf8_.push_back(static_cast<char>(b));
            if (--utf8_left_ == 0) {
              char32_t cp = 0;
              const unsigned char lead = static_cast<unsigned char>(utf8_[0]);
              int n = static_cast<int>(utf8_.size());
              // The mask keeps the lead byte's payload bits, and each further byte adds six. E2 82
              // AC gives 0x2, then 0x82, then 0x20AC, the euro sign.
              cp = lead & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
              for (int i = 1; i < n; ++i)
                cp = (cp << 6) | (static_cast<unsigned char>(utf8_[i]) & 0x3F);
              Put(cp);
            }
            continue;
          }
          // A byte that does not continue the character drops the unfinished one and is then
          // handled below in its own right.
          utf8_left_ = 0;
        }
        if (b == 0x1B) {
          state_ = State::kEsc;
          seq_.clear();
        } else if (b == '\r') {
          col_ = 0;
          wrap_pending_ = false;
        } else if (b == '\n') {
          LineFeed();
        } else if (b == '\b') {
          if (col_ > 0) --col_;
          wrap_pending_ = false;
        } else if (b == '\a') {
          ++bells_;
        } else if (b == '\t') {
          // Tab stops lie every 8 columns: column 5 goes to 8 and column 8 to 16, but not beyond
          // the last column.
          col_ = std::min(cols_ - 1, (col_ / 8 + 1) * 8);
        } else if (b >= 0xC0) {
          utf8_.assign(1, static_cast<char>(b));
          utf8_left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        } else if (b >= 0x20 && b != 0x7F) {
          Put(b);
        }
        break;
      case State::kEsc:
        if (b == '[') {
          state_ = State::kCsi;
        } else if (b == ']') {
          state_ = State::kOsc;
        } else if (b == '(' || b == ')') {
          state_ = State::kCharset;
        } else {
          // Other two-byte escapes are swallowed without effect. "c" rebuilds the screen at its
          // present size, which also zeroes the bell count and the saved cursor.
          if (b == '7') {
            saved_row_ = row_;
            saved_col_ = col_;
          } else if (b == '8') {
            row_ = saved_row_;
            col_ = saved_col_;
            wrap_pending_ = false;
          } else if (b == 'c') {
            *this = Screen(rows_, cols_);
          }
          state_ = State::kText;
        }
        break;
      case State::kCsi:
        // A byte in this range ends the sequence and names the command; those before it are
        // parameters. ESC [ 12;5H becomes Csi("12;5", 'H').
        if (b >= 0x40 && b <= 0x7E) {
          Csi(seq_, static_cast<char>(b));
          state_ = State::kText;
        } else {
          seq_.push_back(static_cast<char>(b));
        }
        break;
      case State::kOsc:
        if (b == 0x07 || b == 0x1B) state_ = State::kText;
        break;
      case State::kCharset:
        // One byte naming the character set follows the parenthesis; it is dropped so that it does
        // not show up as text.
        state_ = State::kText;
        break;
    }
  }
}

void Screen::Put(char32_t c) {
  // The wrap put off by the last column happens only when another character comes. A line that
  // exactly fills the width and is followed by CR LF thus moves down one row, not two.
  if (wrap_pending_) {
    col_ = 0;
    LineFeed();
    wrap_pending_ = false;
  }
  cells_[row_][col_] = c;
  if (col_ == cols_ - 1) {
    wrap_pending_ = true;
  } else {
    ++col_;
  }
}

void Screen::LineFeed() {
  wrap_pending_ = false;
  if (row_ == rows_ - 1) {
    // Scrolling drops the top row and adds a blank one at the bottom, so row_ stays on the last
    // row.
    cells_.erase(cells_.begin());
    cells_.emplace_back(cols_, U' ');
  } else {
    ++row_;
  }
}

void Screen::Csi(const std::string& params, char final) {
  std::vector<int> p;
  std::string cur;
  bool priv = !params.empty() && (params[0] == '?' || params[0] == '>');
  for (char c : params) {
    if (c == ';') {
      // An empty parameter counts as 0: "5;" gives {5, 0}, and no parameters at all give {0}, so p
      // has at least one entry.
      p.push_back(cur.empty() ? 0 : std::atoi(cur.c_str()));
      cur.clear();
    } else if (c >= '0' && c <= '9') {
      cur.push_back(c);
    }
  }
  p.push_back(cur.empty() ? 0 : std::atoi(cur.c_str()));
  // Private sequences such as ESC [?25l leave here, before the cursor or the pending wrap is
  // touched.
  if (priv) return;
  // A missing or zero parameter takes the default, so ESC [H means row 1, column 1.
  auto arg = [&](std::size_t i, int def) { return i < p.size() && p[i] != 0 ? p[i] : def; };
  wrap_pending_ = false;
  switch (final) {
    case 'H':
    case 'f':
      // Positions on the wire count from 1: "12;5" is row_ 11 and col_ 4. Values off the screen
      // are clamped to its edge.
      row_ = std::clamp(arg(0, 1) - 1, 0, rows_ - 1);
      col_ = std::clamp(arg(1, 1) - 1, 0, cols_ - 1);
      break;
    case 'A':
      row_ = std::max(0, row_ - arg(0, 1));
      break;
    case 'B':
      row_ = std::min(rows_ - 1, row_ + arg(0, 1));
      break;
    case 'C':
      col_ = std::min(cols_ - 1, col_ + arg(0, 1));
      break;
    case 'D':
      col_ = std::max(0, col_ - arg(0, 1));
      break;
    case 'G':
      col_ = std::clamp(arg(0, 1) - 1, 0, cols_ - 1);
      break;
    case 'd':
      row_ = std::clamp(arg(0, 1) - 1, 0, rows_ - 1);
      break;
    case 'J': {
      int mode = p.empty() ? 0 : p[0];
      if (mode == 2 || mode == 3) {
        for (auto& line : cells_) line.assign(cols_, U' ');
      } else if (mode == 0) {
        for (int c = col_; c < cols_; ++c) cells_[row_][c] = U' ';
        for (int r = row_ + 1; r < rows_; ++r) cells_[r].assign(cols_, U' ');
      } else if (mode == 1) {
        for (int r = 0; r < row_; ++r) cells_[r].assign(cols_, U' ');
        for (int c = 0; c <= col_; ++c) cells_[row_][c] = U' ';
      }
      break;
    }
    case 'K': {
      int mode = p.empty() ? 0 : p[0];
      // Both ends are included. With 80 columns and the cursor at column 10, mode 0 blanks 10 to
      // 79, mode 1 blanks 0 to 10 and mode 2 blanks 0 to 79.
      int from = mode == 0 ? col_ : 0;
      int to = mode == 1 ? col_ : cols_ - 1;
      for (int c = from; c <= to; ++c) cells_[row_][c] = U' ';
      break;
    }
    case 's':
      saved_row_ = row_;
      saved_col_ = col_;
      break;
    case 'u':
      row_ = saved_row_;
      col_ = saved_col_;
      break;
    default:
      break;  // m (colours) and the rest change nothing we check
  }
}

std::string Screen::Row(int r) const {
  // Works on a copy, so trimming the blanks leaves the grid alone. r must lie in 0 to rows_ - 1.
  std::u32string line = cells_[r];
  while (!line.empty() && line.back() == U' ') line.pop_back();
  std::string out;
  for (char32_t c : line) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // Splits the code point into six-bit groups from the low end: 0xE9 becomes C3 A9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string Screen::Text() const {
  std::string all;
  for (int r = 0; r < rows_; ++r) {
    all += Row(r);
    all.push_back('\n');
  }
  return all;
}

}  // namespace testsupport
