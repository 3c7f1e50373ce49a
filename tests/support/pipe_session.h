// SPDX-License-Identifier: MIT
// Runs a real binary with no terminal: its standard output and error each on
// a pipe that the test reads, its standard input a pipe that the test closes
// or a descriptor that the test gives.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

class PipeSession {
 public:
  struct Options {
    std::vector<std::string> args;  // argv[1..]
    std::vector<std::string> env;   // "NAME=value", in place of any inherited NAME
    int input = -1;                 // standard input; -1: a pipe, ended with CloseInput()
  };

  PipeSession(const std::string& program, const Options& options);
  ~PipeSession();  // kills the child if still running
  PipeSession(const PipeSession&) = delete;
  PipeSession& operator=(const PipeSession&) = delete;

  // Closes the pipe on the program's standard input: it reads its end.
  void CloseInput();

  // Reads until `text` has appeared on standard output, the output has
  // ended, or the timeout passes. True when it appeared.
  bool WaitFor(const std::string& text, std::chrono::milliseconds timeout);

  // Waits for the program to end, reading its output meanwhile and to its
  // end after; the wait status (as waitpid gives it), or -1 on timeout.
  int WaitExit(std::chrono::milliseconds timeout);

  // Standard output and standard error so far.
  const std::string& Output() const { return out_; }
  const std::string& Errors() const { return err_; }
  pid_t pid() const { return pid_; }
  void SendSignal(int sig);

 private:
  // Reads what the pipes have within timeout_ms; false when nothing came
  // (no bytes, no end of an output).
  bool ReadSome(int timeout_ms);

  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
  int input_ = -1;
  int fds_[2] = {-1, -1};  // reading ends of standard output and error
  std::string out_, err_;
};

// A program run to its end with standard input closed: its exit status (-1
// when it did not exit normally, or not within `limit`) and what it wrote.
struct Finished {
  int status = -1;
  std::string out, err;
};
Finished RunToEnd(const std::string& binary, const PipeSession::Options& options,
                  std::chrono::milliseconds limit);

}  // namespace testsupport
