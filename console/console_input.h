// SPDX-License-Identifier: MIT
// The one input stream of the console and its two readers (used by
// console.cc; tests reach it through console.h and key_stream.h).
//
// Bytes read from the stream but not yet given to either reader wait in one
// buffer, in arrival order (input_buffer.h). The key reader takes bytes from
// its front and decodes them into keys (key_reader.h); the number reader
// takes one whole line from its front at a time and keeps what it has not
// consumed of that line as its own pending text, which the key reader never
// sees (number_reader.h). So no read swallows input that belongs to the
// other reader, on a terminal, a pipe or a file alike. The stream is in the
// mode of the reader that used it last (stream_mode.h).
//
// A CR that ends a line for cgets or the number reader takes a LF that
// follows it at once with it (CR LF from a pipe or a file is one line end).
#pragma once

#include <memory>

#include "console/input_buffer.h"
#include "console/key_reader.h"
#include "console/key_stream.h"
#include "console/number_reader.h"
#include "console/stream_mode.h"

namespace console {

class ConsoleInput {
 public:
  explicit ConsoleInput(std::unique_ptr<KeyStream> stream);

  KeyReader& keys() { return keys_; }
  NumberReader& numbers() { return numbers_; }

 private:
  // Declared in the order they are built: each part refers to those above it.
  std::unique_ptr<KeyStream> stream_;
  StreamMode mode_;
  InputBuffer buffer_;
  KeyReader keys_;
  NumberReader numbers_;
};

// The console's input; made on standard input at first use.
ConsoleInput& TheConsoleInput();

}  // namespace console
