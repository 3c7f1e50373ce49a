// SPDX-License-Identifier: MIT
// Standard output that cannot be written ends the program: a full device
// with one line on standard error and status 1 (also when the failed write
// was the program's own, long before), a reader gone as SIGPIPE ends it even
// when SIGPIPE is ignored. Each case runs in a child, since its end is the
// process's.
#include "console/console_output.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/child_run.h"

namespace {

enum class Output { kDevFull, kReaderGone };

struct Case {
  const char* name;
  Output output;
  bool program_flushed_first;  // the program's own fflush failed before
  int exit_status;             // when it exits
  int signal;                  // when a signal ends it
  const char* message;         // on standard error, after the program's name
};

// Standard error of the child; its wait status in *status.
std::string RunChild(const Case& c, int* status) {
  return testsupport::RunInChild(
      [&](int fd) {
        dup2(fd, STDERR_FILENO);
        if (c.output == Output::kDevFull) {
          const int full = open("/dev/full", O_WRONLY);
          dup2(full, STDOUT_FILENO);
        } else {
          signal(SIGPIPE, SIG_IGN);  // as a parent may leave it
          int out[2];
          if (pipe(out) != 0) _exit(90);
          close(out[0]);
          dup2(out[1], STDOUT_FILENO);
        }
        std::setvbuf(stdout, nullptr, _IOFBF, 4096);
        std::printf("menu");
        if (c.program_flushed_first) {
          std::fflush(stdout);
          errno = ENOTTY;  // what later calls leave behind
        }
        console::FlushOutput();
      },
      status);
}

TEST(ConsoleOutput, AFailedWriteEndsTheProgramWithItsReason) {
  const std::string name = program_invocation_short_name;
  const Case cases[] = {
      {"full", Output::kDevFull, false, 1, 0, ": standard output: No space left on device\n"},
      {"full, found late", Output::kDevFull, true, 1, 0,
       ": standard output: No space left on device\n"},
      {"reader gone", Output::kReaderGone, false, 0, SIGPIPE, nullptr},
      {"reader gone, found late", Output::kReaderGone, true, 0, SIGPIPE, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = 0;
    const std::string errors = RunChild(c, &status);
    if (c.signal != 0) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exit_status) << status;
      EXPECT_EQ(errors, name + c.message);
    }
  }
}

}  // namespace
