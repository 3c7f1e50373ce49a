// SPDX-License-Identifier: MIT
// Which reader the console's stream is set up for: keys (unechoed, one at a
// time: kbhit, getch, cgets) or lines (the system's echo and editing: the
// number reader). The stream is switched only when the reader in use
// changes, so a terminal sees one tcsetattr per change of reader, not one
// per call.
#pragma once

#include "console/key_stream.h"

namespace console {

class StreamMode {
 public:
  enum class Mode {
    kUnset,  // no reader has run yet: the stream is as the console found it
    kKeys,
    kLines,
  };

  explicit StreamMode(KeyStream& stream) : stream_(stream), terminal_(stream.IsTerminal()) {}

  void Use(Mode mode) {
    if (mode_ == mode) return;
    mode_ = mode;
    stream_.SetLineMode(mode == Mode::kLines);
  }

  Mode mode() const { return mode_; }

  // true when the bytes read now were typed on a terminal that did not echo
  // them: a terminal echoes only in line mode. Bytes from a pipe or a file
  // were never typed at the console: false.
  bool ReadsUnechoed() const { return terminal_ && mode_ != Mode::kLines; }

 private:
  KeyStream& stream_;
  const bool terminal_;       // decided once: a stream does not become a terminal
  Mode mode_ = Mode::kUnset;  // the mode last set on stream_
};

}  // namespace console
