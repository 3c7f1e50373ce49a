// SPDX-License-Identifier: MIT
// Outputs that are closed, full or not what they should be, each once with
// both programs on the simulated add-on: a planted symbolic link, a fifo and
// /dev/full for each file setting, standard output on /dev/full, and
// standard descriptors closed at start-up. Each must end with its one line
// and no hang, and write nothing where it should not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testsupport::PipeSession;
using testsupport::ReadFile;

constexpr auto kWait = 30s;  // a hang shows as a timeout, not a stuck test

// What LPTSIM_TRACE, LPTSIM_DUMP or LPTSIM_VIEW names.
enum class Odd { kPlantedLink, kFifo, kDevFull };

struct OddSetting {
  const char* name;
  const char* setting;
  Odd odd;
  const char* why;    // the reason the line gives
  const char* after;  // what the line ends with
};

void PrintTo(const OddSetting& o, std::ostream* os) {
  *os << o.name;
}

const OddSetting kOddSettings[] = {
    {"trace_link", "LPTSIM_TRACE", Odd::kPlantedLink, "a symbolic link, not followed",
     "; no waveform"},
    {"trace_fifo", "LPTSIM_TRACE", Odd::kFifo, "not a regular file (a fifo)", "; no waveform"},
    {"trace_full", "LPTSIM_TRACE", Odd::kDevFull, "not a regular file (a character device)",
     "; no waveform"},
    {"dump_link", "LPTSIM_DUMP", Odd::kPlantedLink, "a symbolic link, not followed",
     "; no snapshot"},
    {"dump_fifo", "LPTSIM_DUMP", Odd::kFifo, "not a regular file (a fifo)", "; no snapshot"},
    {"dump_full", "LPTSIM_DUMP", Odd::kDevFull, "not a regular file (a character device)",
     "; no snapshot"},
    {"view_fifo", "LPTSIM_VIEW", Odd::kFifo, "not a terminal (a fifo)", "; no panel"},
    {"view_full", "LPTSIM_VIEW", Odd::kDevFull, "not a terminal", "; no panel"},
};

std::vector<std::string> SimEnvironment() {
  return {"LPT_BACKEND=sim", "LPTSIM_EEPROM=none", "LPTSIM_VIEW=none"};
}

// Runs program with the environment, standard input /dev/null (so it takes
// its way out at once); its wait status, standard error in *errors.
int RunToTheEnd(const std::string& program, const std::vector<std::string>& env,
                std::string* errors) {
  const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  PipeSession::Options o;
  o.env = env;
  o.input = null;
  PipeSession s(testsupport::BinaryPath(program), o);
  close(null);
  const int status = s.WaitExit(kWait);
  *errors = s.Errors();
  return status;
}

class OddSettings : public ::testing::TestWithParam<OddSetting> {};

TEST_P(OddSettings, RefusedWithOneLineAndNoHang) {
  const OddSetting& o = GetParam();
  for (const char* program : {"thermopanel", "marquee"}) {
    SCOPED_TRACE(program);
    testsupport::TempDir dir;
    const std::string target = dir.File("target");
    {
      std::FILE* f = std::fopen(target.c_str(), "w");
      std::fputs("keep", f);
      std::fclose(f);
    }
    std::string path = dir.File("planted");
    switch (o.odd) {
      case Odd::kPlantedLink:
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        break;
      case Odd::kFifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
      case Odd::kDevFull:
        path = "/dev/full";
        break;
    }
    std::vector<std::string> env;
    for (const std::string& e : SimEnvironment()) {
      if (e.rfind(std::string(o.setting) + "=", 0) != 0) env.push_back(e);
    }
    env.push_back(std::string(o.setting) + "=" + path);
    std::string errors;
    const int status = RunToTheEnd(program, env, &errors);
    ASSERT_NE(status, -1) << "hung";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string line =
        std::string(program) + ": " + o.setting + "=" + path + ": " + o.why + o.after + "\n";
    EXPECT_EQ(errors, line);
    EXPECT_EQ(ReadFile(target), "keep");
  }
}

INSTANTIATE_TEST_SUITE_P(EachSetting, OddSettings, ::testing::ValuesIn(kOddSettings),
                         [](const ::testing::TestParamInfo<OddSetting>& info) {
                           return std::string(info.param.name);
                         });

TEST(OddOutputs, StandardOutputOnAFullDeviceEndsWithAMessageAndStatus1) {
  for (const char* program : {"thermopanel", "marquee"}) {
    SCOPED_TRACE(program);
    PipeSession::Options o;
    o.args = {"-c", std::string("exec \"$P\" </dev/null >/dev/full")};
    o.env = SimEnvironment();
    o.env.push_back("P=" + testsupport::BinaryPath(program));
    PipeSession s("/bin/sh", o);
    const int status = s.WaitExit(kWait);
    ASSERT_NE(status, -1) << "hung";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(s.Errors(), std::string(program) + ": standard output: No space left on device\n");
  }
}

// A descriptor closed at start-up is /dev/null for the run: the menu does
// not land in the waveform (standard output closed), a message not in it
// either (standard error closed), and closed standard input is the end of
// input.
TEST(OddOutputs, ClosedStandardDescriptorsWriteNothingIntoTheFilesOpenedAfter) {
  const char* closings[] = {"<&-", ">&-", "2>&-"};
  for (const char* program : {"thermopanel", "marquee"}) {
    for (const char* closing : closings) {
      SCOPED_TRACE(std::string(program) + " " + closing);
      testsupport::TempDir dir;
      const std::string trace = dir.File("pins.vcd");
      const std::string fifo = dir.File("fifo");
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      PipeSession::Options o;
      // Input from /dev/null unless it is the one closed; the fifo as the
      // snapshot makes a message on standard error after the trace opened.
      const std::string input = std::string(closing) == "<&-" ? "" : " </dev/null";
      o.args = {"-c", std::string("exec \"$P\"") + input + " " + closing};
      o.env = SimEnvironment();
      o.env.push_back("P=" + testsupport::BinaryPath(program));
      o.env.push_back("LPTSIM_TRACE=" + trace);
      o.env.push_back("LPTSIM_DUMP=" + fifo);
      PipeSession s("/bin/sh", o);
      const int status = s.WaitExit(kWait);
      ASSERT_NE(status, -1) << "hung";
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      const std::string vcd = ReadFile(trace);
      EXPECT_EQ(vcd.rfind("$date ", 0), 0u) << vcd.substr(0, 200);
      EXPECT_EQ(vcd.find("DEMONSTRATION"), std::string::npos) << "the menu is in the waveform";
      EXPECT_EQ(vcd.find("LPTSIM_DUMP"), std::string::npos) << "a message is in the waveform";
    }
  }
}

}  // namespace
