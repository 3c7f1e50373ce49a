// SPDX-License-Identifier: MIT
// The byte stream behind the console's two readers, and the terminal mode it
// is read in. The default stream is standard input; tests put a scripted
// stream on the virtual clock in its place.
#pragma once

#include <cstddef>
#include <memory>

namespace console {

class KeyStream {
 public:
  virtual ~KeyStream() = default;

  // Reads up to n bytes into buf. wait_ms: 0 never waits, -1 waits until at
  // least one byte is there or the input ends, > 0 waits at most that long.
  // Returns the count read (> 0), 0 when nothing came in time, -1 at the end
  // of input (and from then on).
  virtual long Read(unsigned char* buf, std::size_t n, int wait_ms) = 0;

  // true: line mode with the system's echo and editing (the number reader);
  // false: keys unechoed and unbuffered (kbhit, getch, cgets). Streams that
  // are not terminals ignore it.
  virtual void SetLineMode(bool on) = 0;

  // true for a terminal, which echoes what is typed in line mode; bytes it
  // sent in key mode were never echoed.
  virtual bool IsTerminal() const { return false; }
};

// Standard input (a terminal, a pipe or a file). Reads wait in poll(2), so a
// wait burns no CPU; an ending signal ends the program from the wait
// (host::PollUnlessEnding), and before a wait the program's idle work is
// announced (host/idle_wait.h). The end of input is read(2) giving 0 (a pipe's writer
// closed, the end of a file, Ctrl-D at the start of a line in line mode) or
// failing (a terminal hung up, standard input closed); it is final, as for
// stdio. On a terminal, SetLineMode switches between the modes of
// terminal_mode.h.
std::unique_ptr<KeyStream> MakeStdinKeyStream();

// Replaces the console's stream and forgets all pending input (tests).
void SetKeyStream(std::unique_ptr<KeyStream> stream);

}  // namespace console
