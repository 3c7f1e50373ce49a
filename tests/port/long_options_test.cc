// SPDX-License-Identifier: MIT
// The long options split from the command line beside the port argument:
// a command line naming none is left to PortSelect whole; one naming one is
// read whole, and any other argument is "Parameter error" with status 1.
#include "port/long_options.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/argv.h"
#include "tests/support/child_run.h"

namespace {

constexpr lpt::LongOption kTable[] = {{"monitor", false}, {"set-th", true}};

// What the split gives, written as one line: "menu", or the port and each
// option as name[=value]{as typed}, or "misuse: ...".
std::string Describe(const lpt::SplitCommandLine& line) {
  if (!line.misuse.empty()) return "misuse: " + line.misuse;
  if (!line.names_options) return "menu";
  std::string out = std::string("port ") + (line.port_argument ? line.port_argument : "-");
  for (const lpt::GivenOption& o : line.options) {
    out += std::string(" ") + o.option->name;
    if (o.option->takes_value) out += "=" + std::string(o.value);
    out += "{" + o.text + "}";
  }
  return out;
}

struct SplitCase {
  std::vector<std::string> args;
  const char* split;
};

TEST(LongOptions, SplitsOptionsValuesAndThePortArgument) {
  const SplitCase cases[] = {
      // No option named: PortSelect's own command line, whatever it holds.
      {{}, "menu"},
      {{"/2", "anything", "--monitr"}, "menu"},
      {{"--monitr"}, "menu"},
      {{"2"}, "menu"},
      // Options, before or after the port argument, which PortSelect judges.
      {{"--monitor"}, "port - monitor{--monitor}"},
      {{"/2", "--monitor"}, "port /2 monitor{--monitor}"},
      {{"--monitor", "/3x"}, "port /3x monitor{--monitor}"},
      {{"--monitor", "/9"}, "port /9 monitor{--monitor}"},
      {{"--set-th=30", "--monitor"}, "port - set-th=30{--set-th=30} monitor{--monitor}"},
      // A value in the next argument is taken whatever it looks like.
      {{"--set-th", "-5"}, "port - set-th=-5{--set-th -5}"},
      {{"--set-th", "/2"}, "port - set-th=/2{--set-th /2}"},
      {{"--set-th="}, "port - set-th={--set-th=}"},
      {{"--set-th=a=b"}, "port - set-th=a=b{--set-th=a=b}"},
      // Misused options (status 2 for the caller).
      {{"--monitor=1"}, "misuse: --monitor takes no value"},
      {{"--monitor="}, "misuse: --monitor takes no value"},
      {{"/1", "--set-th"}, "misuse: --set-th needs a value"},
      {{"--monitor", "/2", "--monitor"}, "misuse: --monitor given twice"},
      {{"--set-th=1", "--set-th", "1"}, "misuse: --set-th given twice"},
  };
  for (const SplitCase& c : cases) {
    testsupport::Argv args("prog", c.args);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(Describe(lpt::SplitLongOptions(args.argc(), args.argv(), kTable)), c.split);
  }
}

TEST(LongOptions, AnyOtherArgumentBesideAnOptionIsAParameterError) {
  const std::vector<std::vector<std::string>> cases = {
      {"--monitor", "--monitr"}, {"--monitor", "--Monitor"}, {"--monitor", "--mon"},
      {"--monitor", "-m"},       {"--monitor", "2"},         {"2", "--monitor"},
      {"--monitor", "/1", "/2"}, {"--monitor", "--"},        {"--monitor", ""},
      {"--MONITOR", "--monitor"}};
  for (const auto& words : cases) {
    SCOPED_TRACE(::testing::PrintToString(words));
    int status = 0;
    const std::string out = testsupport::RunInChild(
        [&](int fd) {
          dup2(fd, STDOUT_FILENO);
          testsupport::Argv args("prog", words);
          lpt::SplitLongOptions(args.argc(), args.argv(), kTable);
          std::printf("returned\n");
          std::fflush(stdout);
        },
        &status);
    EXPECT_EQ(out, "Parameter error\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  }
}

}  // namespace
