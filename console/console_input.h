// The one input stream of the console and its two readers (used by
// console.cc; tests reach it through console.h and key_stream.h).
//
// Bytes read from the stream but not yet given to either reader wait in one
// buffer, in arrival order. The key reader takes bytes from its front and
// decodes them into keys (key_decoder.h); the number reader takes one whole
// line from its front at a time and keeps what it has not consumed of that
// line as its own pending text, which the key reader never sees. So no read
// swallows input that belongs to the other reader, on a terminal, a pipe or a
// file alike.
//
// A CR that ends a line for cgets or the number reader takes a LF that
// follows it at once with it (CR LF from a pipe or a file is one line end).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/key_stream.h"

namespace console {

class ConsoleInput {
 public:
  explicit ConsoleInput(std::unique_ptr<KeyStream> stream);

  // kbhit: true when a key is waiting or the input has ended. Never waits;
  // reads at most once from the stream, with no wait.
  bool KeyWaiting();
  // getch: the next key code, waiting for it; -1 once the input has ended
  // and every key before the end has been taken.
  int NextKey();
  // Waits in the stream's Read until KeyWaiting() would be true.
  void WaitForKey();
  // After a CR ended a line: drops a LF that directly follows it, if it is
  // there already (waits for nothing).
  void DropLineFeedAfterCr();

  // The scanf("%f") contract (console.h).
  int ScanFloat(float* f);
  void DiscardPendingLine();

 private:
  enum class Mode { kUnset, kKeys, kLines };

  // Reads once from the stream into bytes_; true when bytes came.
  bool Fill(int wait_ms);
  void UseMode(Mode mode);
  void TakeFront(std::size_t n);
  // Escape wait: a key sequence is open at the front of bytes_.
  void StartEscapeWait();
  bool EscapeWaitOver() const;
  int EscapeWaitLeftMs() const;
  // Moves the next line of bytes_ into line_; false at the end of input.
  void EditTypedAhead();
  bool TakeLine();
  // Length of the line at the front of bytes_ with its line end, 0 when
  // there is no line end yet.
  std::size_t LineLength();
  void ShowUnechoed(std::size_t n);

  std::unique_ptr<KeyStream> stream_;
  std::string bytes_;         // read, not given to either reader yet
  std::string line_;          // the number reader's pending text
  std::size_t unechoed_ = 0;  // bytes at the front of bytes_ a terminal never echoed
  bool ended_ = false;
  int second_code_ = -1;  // the scan code after a 0 that NextKey returned
  Mode mode_ = Mode::kUnset;
  bool escape_wait_ = false;
  bool escape_wait_over_ = false;
  std::uint64_t escape_deadline_us_ = 0;
};

// The console's input; made on standard input at first use.
ConsoleInput& TheConsoleInput();

}  // namespace console
