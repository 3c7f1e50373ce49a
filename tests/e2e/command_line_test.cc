// SPDX-License-Identifier: MIT
// Both programs' command lines, run as a person would from a shell: --help,
// -h and --version answer on standard output with status 0 before any port
// is looked for (status 1 and a line on standard error when that output
// takes nothing); every other first argument keeps PortSelect's messages
// (on standard output, as the PC programs printed them). lptcheck's --help
// and --version end as the others'.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"

namespace {

using namespace std::chrono_literals;

using testsupport::Finished;

// The simulated board without LPT1: anything that reaches PortSelect with
// the default port ends with "LPT1 not available".
Finished RunProgram(const std::string& name, const std::vector<std::string>& args) {
  testsupport::PipeSession::Options o;
  o.args = args;
  o.env = {"LPT_BACKEND=sim", "LPTSIM_PORTS=2", "LPTSIM_VIEW=none", "LPTSIM_EEPROM=none"};
  return testsupport::RunToEnd(testsupport::BinaryPath(name), o, 30s);
}

class CommandLine : public ::testing::TestWithParam<const char*> {};

TEST_P(CommandLine, HelpAndHPrintTheUsageAndExitZero) {
  const std::string name = GetParam();
  for (const char* option : {"--help", "-h"}) {
    const Finished r = RunProgram(name, {option});
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.out.rfind("Usage: " + name + " [/1 | /2 | /3 | /4]\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("LPT_BACKEND"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("man " + name + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "") << option;
    // The GNU usage: its own options listed, and what a command line it
    // does not take gets.
    for (const char* listed : {"\nOptions:\n  -h, --help ", "\n  --version ", "Parameter error"}) {
      EXPECT_NE(r.out.find(listed), std::string::npos) << "lacks " << listed << "\n" << r.out;
    }
    // Every line fits an 80-column terminal.
    for (std::size_t start = 0, end; (end = r.out.find('\n', start)) != std::string::npos;
         start = end + 1) {
      EXPECT_LE(end - start, 79u) << r.out.substr(start, end - start);
    }
  }
}

// --help and --version to a device that takes nothing (/dev/full): status 1
// and one line on standard error saying why, not a silent 0.
TEST_P(CommandLine, HelpAndVersionToAFullDeviceExitOneWithOneLine) {
  const std::string name = GetParam();
  for (const char* option : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(option);
    testsupport::PipeSession::Options o;
    o.args = {"-c", std::string("exec \"$P\" ") + option + " </dev/null >/dev/full"};
    o.env = {"P=" + testsupport::BinaryPath(name)};
    testsupport::PipeSession s("/bin/sh", o);
    const int status = s.WaitExit(30s);
    ASSERT_NE(status, -1) << "hung";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(s.Errors(), name + ": standard output: No space left on device\n");
  }
}

// The GNU coding standards' --version: "NAME (PACKAGE) VERSION", then the
// copyright, the licence and the no-warranty lines.
std::string GnuVersion(const std::string& name) {
  return name + " (lptdemo) " + LPTDEMO_PROJECT_VERSION +
         "\n"
         "Copyright (C) 2026 The lptdemo developers\n"
         "License MIT: <https://opensource.org/licenses/MIT>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

TEST_P(CommandLine, VersionPrintsNameAndVersionAndExitsZero) {
  const std::string name = GetParam();
  const Finished r = RunProgram(name, {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, GnuVersion(name));
  EXPECT_EQ(r.err, "");
}

// All three programs, lptcheck too: --help ends with where to report bugs
// and the home page (the build's settings), --version is the GNU form, both
// on standard output with status 0; a usage error of lptcheck's options is
// one line on standard error with its status 2.
TEST(GnuEndings, EveryProgramsHelpEndsWithTheBugAddressAndHomePage) {
  const std::string ending = std::string("Report bugs to: ") + LPTDEMO_BUG_ADDRESS +
                             "\nlptdemo home page: <" + LPTDEMO_HOME_PAGE + ">\n";
  for (const std::string name : {"thermopanel", "marquee", "lptcheck"}) {
    SCOPED_TRACE(name);
    const Finished help = RunProgram(name, {"--help"});
    EXPECT_EQ(help.status, 0);
    ASSERT_GT(help.out.size(), ending.size());
    EXPECT_EQ(help.out.substr(help.out.size() - ending.size()), ending) << help.out;
    EXPECT_EQ(help.err, "");
    const Finished version = RunProgram(name, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, GnuVersion(name));
    EXPECT_EQ(version.err, "");
  }
  const Finished wrong = RunProgram("lptcheck", {"--no-such-option"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_NE(wrong.err.find("lptcheck --help for the usage"), std::string::npos) << wrong.err;
}

TEST_P(CommandLine, OtherArgumentsKeepTheirMessagesAndStatusOne) {
  const std::string name = GetParam();
  struct Case {
    std::vector<std::string> args;
    const char* out;
  };
  const Case cases[] = {
      {{"--help=1"}, "Parameter error\n"}, {{"-x"}, "Parameter error\n"},
      {{"-H"}, "Parameter error\n"},       {{"-2", "--help"}, "Parameter error\n"},
      {{"/5"}, "Invalid port number\n"},   {{"/1", "--help"}, "LPT1 not available\n"},
      {{}, "LPT1 not available\n"},
  };
  for (const Case& c : cases) {
    const Finished r = RunProgram(name, c.args);
    const std::string line = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.status, 1) << line;
    EXPECT_EQ(r.out, c.out) << line;
    EXPECT_EQ(r.err, "") << line << ": nothing but the message";
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, CommandLine, ::testing::Values("thermopanel", "marquee"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
