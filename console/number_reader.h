// SPDX-License-Identifier: MIT
// The number reader behind ScanFloat: takes one whole line at a time from the
// front of the input buffer, with the stream in line mode, and keeps what it
// has not consumed of that line as its own pending text.
//
// It reads no further than that line: the input after it stays unread in the
// stream (a pipe, a file) for whoever reads next. The whole line is taken,
// however long (from a pipe or a file a line may be longer than a
// terminal's), into a pending text that costs what it means (pending_line.h):
// runs of blanks as one blank, numbers as short texts of their value, the
// rest up to kMaxPendingBytes. So what follows a number on its line stays for
// the next entry and the key reader never sees any of it. A line whose text
// passes the bound keeps its text up to the bound; the rest of it is read
// and dropped, and one line on standard error says so.
#pragma once

#include <cstddef>
#include <string>

#include "console/input_buffer.h"
#include "console/pending_line.h"
#include "console/stream_mode.h"

namespace console {

// Keys typed ahead of an entry (on a terminal, in key mode) are looked at
// for a line end this far, as a terminal's line holds no more.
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
  // Whatever the terminal holds from key mode comes in first, edited as the
  // system would have edited it: after the switch to line mode it would come
  // back raw, neither echoed nor edited.
  void TakeTypedAhead();
  // true when the buffer holds a line end within its first kMaxLineBytes.
  bool LineEndBuffered() const;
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
