// SPDX-License-Identifier: MIT
#include "console/console_output.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/ending_signals.h"
#include "host/exit_hooks.h"
#include "host/program_name.h"

namespace console {
namespace {

// Decided at start-up: once a terminal hangs up, isatty fails on it.
const bool g_stdout_is_terminal = isatty(STDOUT_FILENO) == 1;

// A terminal that hung up fails every write with EIO; it has ended the
// input as well, and the program takes its normal way out on that (nor is
// anyone left to read a message).
bool HungUpTerminal(int err) {
  return err == EIO && g_stdout_is_terminal;
}

// Why a write before this flush failed (one of a stream without a buffer,
// or the program's own fflush), whose errno is long overwritten: the
// descriptor asked again. A write of nothing reports a device's error
// (/dev/full: ENOSPC); a pipe whose reader went away polls as an error.
int EarlierWriteError() {
  if (write(STDOUT_FILENO, "", 0) < 0) return errno;
  pollfd pfd{STDOUT_FILENO, POLLOUT, 0};
  if (poll(&pfd, 1, 0) == 1 && (pfd.revents & POLLERR) != 0) return EPIPE;
  return EIO;
}

// 0 when standard output took everything, else the errno of its failure.
int FlushError() {
  errno = 0;
  if (std::fflush(stdout) != 0) {
    const int err = errno != 0 ? errno : EIO;
    std::clearerr(stdout);
    return err;
  }
  if (!std::ferror(stdout)) return 0;
  std::clearerr(stdout);
  return EarlierWriteError();
}

void Complain(int err) {
  std::fprintf(stderr, "%s: standard output: %s\n", host::ProgramName(), std::strerror(err));
}

// At the program's end: the exit hooks are running, so the ending is only
// recorded, for after them. When a signal ends the program, what is left is
// dropped: a pipe nobody reads would hold the ending up.
void FlushAtEnd() {
  if (host::EndingSignal() != 0) return;
  const int err = FlushError();
  if (err == 0 || host::EndingSignal() != 0 || HungUpTerminal(err)) return;
  if (err == EPIPE) {
    host::RecordEndingSignal(SIGPIPE);
    return;
  }
  Complain(err);
  host::FailAtEnd(1);
}

}  // namespace

void FlushOutput() {
  static const bool hooked = (host::AtProgramEnd(FlushAtEnd), true);
  (void)hooked;
  const int err = FlushError();
  if (err == 0 || HungUpTerminal(err)) return;
  if (err == EPIPE) host::EndBySignal(SIGPIPE);
  host::EndIfSignalled();  // EINTR: the signal that broke the write
  Complain(err);
  std::exit(1);
}

}  // namespace console
