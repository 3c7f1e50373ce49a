// SPDX-License-Identifier: MIT
// The long options split from the command line beside the port argument:
// a command line naming none is left to PortSelect whole; one naming one is
// read whole, and any other argument refuses the whole command line (the
// caller's "Parameter error"); --help's label of each row.
#include "entry/long_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/argv.h"

namespace {

enum { kMonitor = 7, kSetTh = 3 };  // ids of the caller's own, in no order

constexpr entry::LongOption kTable[] = {{kMonitor, "monitor", nullptr, "keep it up to date"},
                                        {kSetTh, "set-th", "T", "write TH"}};

// What the split gives, written as one line: "menu", or the port and each
// option as name[=value]{as typed}, or "misuse: ...".
std::string Describe(const entry::SplitCommandLine& line) {
  if (line.rejected) return "rejected";
  if (!line.misuse.empty()) return "misuse: " + line.misuse;
  if (!line.names_options) return "menu";
  std::string out = std::string("port ") + (line.port_argument ? line.port_argument : "-");
  for (const entry::GivenOption& o : line.options) {
    out += std::string(" ") + o.option->name + "#" + std::to_string(o.id());
    if (o.option->value != nullptr) out += "=" + std::string(o.value);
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
      {{"--monitor"}, "port - monitor#7{--monitor}"},
      {{"/2", "--monitor"}, "port /2 monitor#7{--monitor}"},
      {{"--monitor", "/3x"}, "port /3x monitor#7{--monitor}"},
      {{"--monitor", "/9"}, "port /9 monitor#7{--monitor}"},
      {{"--set-th=30", "--monitor"}, "port - set-th#3=30{--set-th=30} monitor#7{--monitor}"},
      // A value in the next argument is taken whatever it looks like.
      {{"--set-th", "-5"}, "port - set-th#3=-5{--set-th -5}"},
      {{"--set-th", "/2"}, "port - set-th#3=/2{--set-th /2}"},
      {{"--set-th="}, "port - set-th#3={--set-th=}"},
      {{"--set-th=a=b"}, "port - set-th#3=a=b{--set-th=a=b}"},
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
    EXPECT_EQ(Describe(entry::SplitLongOptions(args.argc(), args.argv(), kTable)), c.split);
  }
}

// Refused whole, without a word: printing "Parameter error" and the status
// are the program's, after the split has returned.
TEST(LongOptions, AnyOtherArgumentBesideAnOptionRefusesTheCommandLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"--monitor", "--monitr"}, {"--monitor", "--Monitor"}, {"--monitor", "--mon"},
      {"--monitor", "-m"},       {"--monitor", "2"},         {"2", "--monitor"},
      {"--monitor", "/1", "/2"}, {"--monitor", "--"},        {"--monitor", ""},
      {"--MONITOR", "--monitor"}};
  for (const auto& words : cases) {
    SCOPED_TRACE(::testing::PrintToString(words));
    testsupport::Argv args("prog", words);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const entry::SplitCommandLine line = entry::SplitLongOptions(args.argc(), args.argv(), kTable);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(line.rejected);
    EXPECT_TRUE(line.misuse.empty()) << line.misuse;
  }
}

TEST(LongOptions, LabelsAsTheUsageShowsThem) {
  EXPECT_EQ(entry::OptionLabel(kTable[0]), "--monitor");
  EXPECT_EQ(entry::OptionLabel(kTable[1]), "--set-th=T");
  EXPECT_EQ(entry::OptionLabel({0, "help", nullptr, "usage", 'h'}), "-h, --help");
}

}  // namespace
