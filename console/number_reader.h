// SPDX-License-Identifier: MIT
// The number reader behind ScanFloat: takes one whole line at a time from the
// front of the input buffer, with the stream in line mode, and keeps what it
// has not consumed of that line as its own pending text.
//
// It reads no further than that line: the input after it stays unread in the
// stream (a pipe, a file) for whoever reads next. A line is at most
// kMaxLineBytes, as a terminal's line is in line mode (Linux takes 4095
// characters and the line end): a longer one (from a pipe or a file) is
// taken in pieces of at most that size, each read as a line, and none of
// them ends inside a token: the blanks before a token are dropped without
// counting, a piece ends before a token it cannot hold whole, and a number
// longer than the bound is read whole into a short text of its value
// (long_number.h). A refused piece is discarded with the rest of its line.
#pragma once

#include <cstddef>
#include <string>

#include "console/input_buffer.h"
#include "console/stream_mode.h"

namespace console {

inline constexpr std::size_t kMaxLineBytes = 4096;

class NumberReader {
 public:
  NumberReader(InputBuffer& buffer, StreamMode& mode);

  // The scanf("%f") contract (console.h).
  int ScanFloat(float* f);
  // Drops the pending text up to and with its line end.
  void DiscardPendingLine();

 private:
  // Moves the next line of the buffer into line_; false at the end of input.
  bool TakeLine();
  // Length of the line at the front of the buffer with its line end, 0 when
  // there is no line end yet in its first kMaxLineBytes. The bytes before
  // *scanned are known to hold none; *scanned moves on.
  std::size_t FrontLineLength(std::size_t* scanned);
  // Shows the unechoed ones of the first n bytes of the buffer, as the
  // system's echo would have.
  void ShowUnechoed(std::size_t n);
  // For a front with no line end within the bound: its leading blanks, and
  // the length of the whole tokens (with the blanks between them) that fit
  // in the bound, 0 when the first token does not.
  std::size_t LeadingBlanks() const;
  std::size_t WholeTokensLength() const;
  // Takes the number at the front, however long, and appends a short text
  // of its value to line_.
  void TakeLongNumber();

  InputBuffer& buffer_;
  StreamMode& mode_;
  // The pending text, line_ from line_front_ on: what ScanFloat has not
  // consumed of the last line it took, its line end included. The key reader
  // never sees it; it reads the buffer, which holds what came after this
  // line.
  std::string line_;
  std::size_t line_front_ = 0;
  // line_ is a piece of a longer line: the rest of it is still in the
  // buffer or the stream.
  bool line_cut_ = false;
};

}  // namespace console
