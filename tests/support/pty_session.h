// SPDX-License-Identifier: MIT
// Runs a real binary under a pseudo-terminal, as a person at a terminal would:
// type keys, wait for text on the screen, read the exit status.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/screen.h"

namespace testsupport {

// Where the built programs are (build/bin), from the test's build.
std::string BinaryPath(const std::string& name);

class PtySession {
 public:
  struct Options {
    std::vector<std::string> args;  // argv[1..]
    std::vector<std::string> env;   // "NAME=value" added to the environment (TERM=xterm
                                    // unless given; "TERM" alone unsets it)
    int rows = 30;
    int cols = 100;
  };

  PtySession(const std::string& program, const Options& options);
  ~PtySession();  // kills the child if still running
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Resizes the terminal, as a person dragging its window does: the screen
  // keeps what fits of it, as an xterm does.
  void Resize(int rows, int cols);

  // Sends bytes to the program's terminal as typed keys.
  void Type(const std::string& keys);

  // Reads output until `text` has appeared in the raw output since the last
  // successful wait (or the start), or the timeout passes. True when it did.
  bool WaitFor(const std::string& text,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Reads output for a while (lets the program run).
  void Pump(std::chrono::milliseconds duration);

  // Reads output for a while and drops all of it: the next WaitFor looks only
  // at what comes after, and Output() starts afresh (the screen keeps what it
  // shows). For long runs that need not keep what the program wrote.
  void Drain(std::chrono::milliseconds duration);

  // Waits for the program to end; returns its wait status (as waitpid gives
  // it), or -1 on timeout.
  int WaitExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Everything the program wrote so far, and the screen it makes.
  const std::string& Output() const { return output_; }
  const Screen& screen() const { return screen_; }
  pid_t pid() const { return pid_; }
  int master_fd() const { return master_; }

  // The terminal's settings as `stty -g` prints them, read from the master
  // side at this moment.
  std::string SttySettings() const;

  void SendSignal(int sig);

 private:
  bool ReadSome(int timeout_ms);

  pid_t pid_ = -1;
  int master_ = -1;
  int status_ = 0;
  bool exited_ = false;
  std::string output_;
  std::size_t mark_ = 0;  // WaitFor searches output_ from here
  Screen screen_;
};

}  // namespace testsupport
