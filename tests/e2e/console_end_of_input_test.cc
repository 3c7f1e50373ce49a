// SPDX-License-Identifier: MIT
// The end of input on the key stream, with the real programs and the probe:
// standard input that is empty, a pipe whose writer closes, and a terminal
// that hangs up. Each must end the program through its normal way out (the
// menu key "0", status 0) without spinning or hanging.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"

namespace {

using namespace std::chrono_literals;

// A program on the simulated add-on with no panel, its standard input from
// `input` (-1: a pipe that the test closes).
testsupport::PipeSession::Options OnTheSimulator(int input) {
  testsupport::PipeSession::Options o;
  o.env = {"LPT_BACKEND=sim", "LPTSIM_VIEW=none"};
  o.input = input;
  return o;
}

// Waits for the child; its wait status, or -1 when it had to be killed after
// the timeout (a hang or a spin).
int WaitOrKill(pid_t pid, std::chrono::seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(10ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

void ExpectNormalEnd(int status, const std::string& what) {
  ASSERT_NE(status, -1) << what << " did not end by itself";
  ASSERT_TRUE(WIFEXITED(status)) << what;
  EXPECT_EQ(WEXITSTATUS(status), 0) << what;
}

TEST(ConsoleEndOfInput, ProgramsEndOnAnEmptyStandardInput) {
  for (const char* name : {"thermopanel", "marquee"}) {
    const int null = open("/dev/null", O_RDONLY);
    ASSERT_GE(null, 0);
    testsupport::PipeSession program(testsupport::BinaryPath(name), OnTheSimulator(null));
    close(null);
    ExpectNormalEnd(program.WaitExit(30s), std::string(name) + " < /dev/null");
  }
}

TEST(ConsoleEndOfInput, ProgramsEndWhenThePipeCloses) {
  for (const char* name : {"thermopanel", "marquee"}) {
    testsupport::PipeSession program(testsupport::BinaryPath(name), OnTheSimulator(-1));
    std::this_thread::sleep_for(200ms);  // let it reach its menu, or not: both must work
    program.CloseInput();
    ExpectNormalEnd(program.WaitExit(30s), std::string(name) + " with its pipe closed");
  }
}

TEST(ConsoleEndOfInput, ProbeMenuEndsWhenTheTerminalHangsUp) {
  // With SIGHUP ignored (as under nohup) the hang-up shows only as the end
  // of input on the terminal.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &old);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    const std::string probe = testsupport::BinaryPath("console_probe");
    execl(probe.c_str(), probe.c_str(), "kl", static_cast<char*>(nullptr));
    _exit(127);
  }
  sigaction(SIGHUP, &old, nullptr);
  ASSERT_GT(pid, 0);
  // Wait until the probe is in its menu loop.
  std::string out;
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (out.find("[menu]") == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd pfd{master, POLLIN, 0};
    if (poll(&pfd, 1, 50) > 0) {
      char buf[256];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) out.append(buf, static_cast<std::size_t>(n));
    }
  }
  ASSERT_NE(out.find("[menu]"), std::string::npos) << out;
  close(master);
  ExpectNormalEnd(WaitOrKill(pid, 20s), "the probe after the hang-up");
}

}  // namespace
