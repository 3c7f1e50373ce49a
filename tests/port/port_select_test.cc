// SPDX-License-Identifier: MIT
// Port selection from the command line: messages, exit status, chosen port,
// and the port left untouched on every failure.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "board/conventional_bases.h"
#include "host/clock.h"
#include "port/backend_select.h"
#include "port/contract/port_backend.h"
#include "port/lpt.h"
#include "tests/support/fixed_waits.h"
#include "tests/support/param_name.h"
#include "tests/support/read_to_end.h"

namespace {

// A printer port whose BIOS table is given by the test; every register access
// is reported on a pipe at once, so the parent sees them even after exit(1).
class RecordingPort : public lpt::PortBackend {
 public:
  // A base of 0 plays a port that is not fitted. The descriptor is only borrowed: nothing here
  // closes it.
  RecordingPort(std::array<std::uint16_t, 4> bases, int report_fd)
      : bases_(bases), fd_(report_fd) {}
  // Ports count from 1 and the table from 0. Opening is not reported, so a run that only looks a
  // port up leaves the access record empty.
  std::uint16_t Open(int n) override { return bases_[n - 1]; }
  std::uint8_t Read(int reg) override {
    // A read is logged with value 0, not with what it returns, so reading control 03 still appears
    // as R2=00.
    Report("R", reg, 0);
    return reg == lpt::kControlRegister ? control_ : 0;
  }
  void Write(int reg, std::uint8_t v) override {
    Report("W", reg, v);
    if (reg == lpt::kControlRegister) control_ = v;
  }

 private:
  // Writes one line such as W2=03@ followed by the clock in microseconds. It goes straight to the
  // descriptor, with no stdio buffer that could hold it back when the process ends.
  void Report(const char* what, int reg, int v) {
    char line[64];
    int n = std::snprintf(line, sizeof line, "%s%d=%02x@%llu\n", what, reg, v,
                          static_cast<unsigned long long>(host::NowMicros()));
    (void)!write(fd_, line, static_cast<std::size_t>(n));
  }
  std::array<std::uint16_t, 4> bases_;
  int fd_;
  // Starts at a value PortInit does not write, so a control register left unset would show as ff
  // instead of 03.
  std::uint8_t control_ = 0xFF;
};

// What one child run left behind. On success the child's closing line is cut from out into result;
// on failure result stays empty.
struct Outcome {
  int status = -1;     // exit status
  std::string out;     // standard output
  std::string access;  // register accesses, one per line
  std::string result;  // on success: "LPTn base=... control=... us=..."
};

using testsupport::ReadToEnd;

// Runs PortSelect in a forked child, because a refused command line ends the process. Output and
// register accesses come back over two separate pipes, so each can be checked alone.
Outcome RunPortSelect(std::vector<std::string> args, std::array<std::uint16_t, 4> bases) {
  int out_pipe[2], access_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(access_pipe) != 0) std::abort();
  // Text still buffered at the fork would be copied into the child and come out again in its pipe.
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(out_pipe[0]);
    close(access_pipe[0]);
    dup2(out_pipe[1], STDOUT_FILENO);
    // Must come before PortSelect: the expected access times are exact, which real waits could not
    // give.
    host::UseVirtualClock();
    lpt::SetPortBackend(std::make_unique<RecordingPort>(bases, access_pipe[1]));
    // The program name goes in before the pointers are taken, since inserting moves the strings
    // and would leave the pointers dangling.
    args.insert(args.begin(), "thermopanel");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    PortSelect(static_cast<int>(args.size()), argv.data());
    std::printf("LPT%d base=%04x control=%02x us=%llu", LPTport, port,
                lpt::ActivePortBackend().Read(lpt::kControlRegister),
                static_cast<unsigned long long>(host::NowMicros()));
    std::fflush(stdout);
    // Leaves without running the exit handlers inherited from the test program; stdio is not
    // flushed by _exit, hence the fflush before it.
    _exit(0);
  }
  // The parent's copies of the write ends must be closed, or the reads below would never see end
  // of file.
  close(out_pipe[1]);
  close(access_pipe[1]);
  Outcome o;
  // Both pipes are read before waitpid, as a child blocked on a full pipe would never end.
  o.out = ReadToEnd(out_pipe[0]);
  o.access = ReadToEnd(access_pipe[0]);
  int ws = 0;
  waitpid(pid, &ws, 0);
  // Death by a signal maps to 128 plus its number, so SIGABRT (6) gives 134 and cannot pass for
  // exit status 1.
  o.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  if (o.status == 0) {
    // Anything PortSelect itself printed stands before the closing line and stays in out, where
    // the success test expects nothing.
    auto at = o.out.find("LPT");
    o.result = o.out.substr(at);
    o.out = o.out.substr(0, at);
  }
  return o;
}

// All four ports fitted, at the bases a PC gives them.
constexpr std::array<std::uint16_t, 4> kAllPorts = board::kConventionalBases;

// A command line as a test name: "/3" -> "Slash3", {"-2", "/1"} -> "Minus2_Slash1",
// a byte outside ASCII by its code, no argument at all "NoArgument".
std::string ArgsName(const std::vector<std::string>& args) {
  if (args.empty()) return "NoArgument";
  std::string name;
  for (const std::string& arg : args) {
    if (!name.empty()) name += "_";
    if (arg.empty()) name += "Empty";
    for (const char ch : arg) {
      // isalnum is undefined for negative values, and the byte B2 is negative where char is
      // signed. The 0x80 bound below keeps such bytes out of the name even if the locale calls
      // them letters.
      const auto c = static_cast<unsigned char>(ch);
      if (c == '/') {
        name += "Slash";
      } else if (c == '-') {
        name += "Minus";
      } else if (std::isalnum(c) != 0 && c < 0x80) {
        name += ch;
      } else {
        name += testsupport::Hex(c);
      }
    }
  }
  return name;
}

// The message is compared with the whole of standard output, so it includes the newline.
struct Failure {
  std::vector<std::string> args;
  std::array<std::uint16_t, 4> bases;
  const char* message;
};

class PortSelectFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(PortSelectFailure, PrintsMessageExitsOneAndLeavesPortAlone) {
  const Failure& f = GetParam();
  Outcome o = RunPortSelect(f.args, f.bases);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, f.message);
  EXPECT_EQ(o.access, "") << "the port must not be touched before PortInit";
}

// The run without arguments has LPT2 fitted but LPT1 absent, and still fails: the default is LPT1,
// not the first port present.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, PortSelectFailure,
    ::testing::Values(Failure{{"/"}, kAllPorts, "Invalid port number\n"},
                      Failure{{"/0"}, kAllPorts, "Invalid port number\n"},
                      Failure{{"/5"}, kAllPorts, "Invalid port number\n"},
                      Failure{{"/x"}, kAllPorts, "Invalid port number\n"},
                      Failure{{"/\xB2"}, kAllPorts, "Invalid port number\n"},
                      Failure{{"2"}, kAllPorts, "Parameter error\n"},
                      Failure{{"-2"}, kAllPorts, "Parameter error\n"},
                      Failure{{"-2", "/1"}, kAllPorts, "Parameter error\n"},
                      Failure{{""}, kAllPorts, "Parameter error\n"},
                      Failure{{}, {0, 0x278, 0, 0}, "LPT1 not available\n"},
                      Failure{{"/3"}, {0x378, 0x278, 0, 0}, "LPT3 not available\n"},
                      Failure{{"/4"}, {0x378, 0, 0, 0}, "LPT4 not available\n"}),
    [](const auto& info) { return ArgsName(info.param.args); });

struct Success {
  std::vector<std::string> args;
  int lpt;
  std::uint16_t base;
};

class PortSelectSuccess : public ::testing::TestWithParam<Success> {};

TEST_P(PortSelectSuccess, SelectsPortWaitsAndIdlesTheLines) {
  const Success& s = GetParam();
  Outcome o = RunPortSelect(s.args, kAllPorts);
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "") << "nothing is printed on success";
  char want[64];
  std::snprintf(want, sizeof want, "LPT%d base=%04x control=03", s.lpt, s.base);
  // Only the beginning is compared, because the elapsed time follows it.
  EXPECT_EQ(o.result.substr(0, std::string(want).size()), want);
  // PortSelect's wait, then PortInit writes the control register once and
  // waits; the read is the test's own, once PortSelect has returned.
  const std::uint64_t init_us = testsupport::kPortSelectWaitMs * 1000;
  // Counted from the start of the run, not from the write: it covers PortSelect's wait and
  // PortInit's together.
  const std::uint64_t done_us = testsupport::kPortStartMs * 1000;
  EXPECT_EQ(o.access,
            "W2=03@" + std::to_string(init_us) + "\nR2=00@" + std::to_string(done_us) + "\n");
  unsigned long long us = std::stoull(o.result.substr(o.result.find("us=") + 3));
  EXPECT_GE(us, done_us);
}

// Only the first character after the slash counts, so /12 selects LPT1 and /4abc LPT4. Arguments
// after the first are ignored, even a second port.
INSTANTIATE_TEST_SUITE_P(CommandLines, PortSelectSuccess,
                         ::testing::Values(Success{{}, 1, 0x378}, Success{{"/1"}, 1, 0x378},
                                           Success{{"/2"}, 2, 0x278}, Success{{"/3"}, 3, 0x3BC},
                                           Success{{"/4"}, 4, 0x2BC}, Success{{"/12"}, 1, 0x378},
                                           Success{{"/4abc"}, 4, 0x2BC},
                                           Success{{"/2", "junk", "/3"}, 2, 0x278}),
                         [](const auto& info) { return ArgsName(info.param.args); });

}  // namespace
