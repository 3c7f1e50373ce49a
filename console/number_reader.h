// SPDX-License-Identifier: MIT
// The number reader behind ScanFloat: takes one whole line at a time from the
// front of the input buffer, with the stream in line mode, and keeps what it
// has not consumed of that line as its own pending text.
//
// It reads no further than that line: the input after it stays unread in the
// stream (a pipe, a file) for whoever reads next. A line is at most
// kMaxLineBytes, as a terminal's line is in line mode (Linux takes 4095
// characters and the line end): a longer one is taken in pieces of that
// size, each read as a line.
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

  InputBuffer& buffer_;
  StreamMode& mode_;
  // The pending text, line_ from line_front_ on: what ScanFloat has not
  // consumed of the last line it took, its line end included. The key reader
  // never sees it; it reads the buffer, which holds what came after this
  // line.
  std::string line_;
  std::size_t line_front_ = 0;
};

}  // namespace console
