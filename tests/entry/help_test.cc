// SPDX-License-Identifier: MIT
// The options answered before the port is chosen: --help and -h print the
// usage, --version the name and version; every other command line is left
// to PortSelect with nothing written.
#include "entry/help.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "port/backend_table.h"
#include "simport/sim_row.h"
#include "tests/support/argv.h"

namespace {

enum { kWatch, kSet };
constexpr entry::LongOption kOptions[] = {
    {kWatch, "watch", nullptr,
     "keep watching the thing on the LCD for as long as it takes, a line on standard output "
     "at each change of it, until a signal ends the watch"},
    {kSet, "set-the-rather-long-limit", "VALUE", "set the limit"},
};

constexpr entry::Program kProgram = {"thermopanel", "Shows things on the LCD.", nullptr, "",
                                     kOptions,      "Exit status: 0 done."};

// The text is kept even when answered is false, so that a refused command line can also be shown
// to have written nothing.
struct Answer {
  bool answered = false;
  std::string text;
};

// The table as a program's entry has it: with the simulated add-on.
Answer Ask(std::vector<std::string> args) {
  const lpt::BackendRegistration sim(simport::SimBackendRow());
  testsupport::Argv command("thermopanel", std::move(args));
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  if (out == nullptr) std::abort();
  Answer a;
  const std::optional<int> status =
      entry::AnswerInfoOption(command.argc(), command.argv(), kProgram, out);
  a.answered = status.has_value();
  std::fclose(out);
  if (status) {
    EXPECT_EQ(*status, 0);
  }
  a.text.assign(buffer, size);
  std::free(buffer);
  return a;
}

TEST(Usage, HelpAndHNameThePortTheSettingsAndTheManualPage) {
  for (const char* option : {"--help", "-h"}) {
    const Answer a = Ask({option, "/2"});
    ASSERT_TRUE(a.answered) << option;
    EXPECT_EQ(a.text.rfind("Usage: thermopanel [/1 | /2 | /3 | /4]\n", 0), 0u) << a.text;
    for (const char* needed : {"--version",
                               "Shows things on the LCD.\n",
                               "LPT1 to LPT4 (default /1)",
                               "LPT_BACKEND",
                               "ppdev",
                               "sim",
                               "\n    io ",
                               "\n    gpio ",
                               "\n    ftdi ",
                               "LPT_GPIO_CHIP",
                               "LPT_GPIO_LINES",
                               "LPT_FTDI_DEVICE",
                               "LPT_FTDI_CHANNEL",
                               "LPT_FTDI_LINES",
                               "LPTSIM_PORTS",
                               "LPTSIM_TEMP",
                               "LPTSIM_EEPROM",
                               "LPTSIM_VIEW",
                               "LPTSIM_LCD",
                               "LPTSIM_TRACE",
                               "LPTSIM_TRACE_BUS",
                               "LPTSIM_DUMP",
                               "man thermopanel\n"}) {
      EXPECT_NE(a.text.find(needed), std::string::npos) << option << " lacks " << needed;
    }
    std::size_t start = 0;
    while (start < a.text.size()) {
      const std::size_t end = a.text.find('\n', start);
      ASSERT_NE(end, std::string::npos) << "the usage ends with a line end";
      EXPECT_LE(end - start, 79u) << "fits an 80-column terminal: "
                                  << a.text.substr(start, end - start);
      start = end + 1;
    }
  }
  EXPECT_EQ(Ask({"--help"}).text, Ask({"-h"}).text);
}

// The way in's own options and the program's, each with its help: the
// labels in one column, the help beside them wrapped at 79 columns under
// itself (a label too long for the column has it on the next line), and
// the answer to a command line of none of the forms.
TEST(Usage, HelpListsEveryOptionWithItsHelp) {
  const std::string text = Ask({"--help"}).text;
  const std::string column(2 + 22 + 1, ' ');  // the widest label the column takes, and a space
  for (const std::string& expected : {
           std::string("\nOptions:\n  -h, --help") + std::string(column.size() - 12, ' ') +
               "print this usage and end\n",
           std::string("\n  --version") + std::string(column.size() - 11, ' ') + "print the",
           std::string("\n  --watch") + std::string(column.size() - 9, ' ') + "keep watching",
           "\n" + column + "until a signal ends the watch\n",
           "\n  --set-the-rather-long-limit=VALUE\n" + column + "set the limit\n",
           std::string("\nExit status: 0 done.\n"),
       }) {
    EXPECT_NE(text.find(expected), std::string::npos) << "lacks [" << expected << "]\n" << text;
  }
  std::string joined = text;
  for (char& c : joined) c = c == '\n' ? ' ' : c;
  EXPECT_NE(joined.find("prints \"Parameter error\" on standard output, and nothing else, and "
                        "ends with status 1. "),
            std::string::npos)
      << text;
}

// Every backend of the table and every setting it reads has its line.
TEST(Usage, HelpListsEveryBackendOfTheTableWithItsSettings) {
  const std::string text = Ask({"--help"}).text;
  const lpt::BackendRegistration sim(simport::SimBackendRow());
  ASSERT_NE(lpt::FindBackend("sim"), nullptr);
  for (const lpt::BackendEntry& b : lpt::Backends()) {
    EXPECT_NE(text.find(std::string("\n    ") + b.name + " "), std::string::npos) << b.name;
    for (const lpt::BackendSetting& s : b.settings) {
      EXPECT_NE(text.find(std::string("\n  ") + s.name + " "), std::string::npos) << s.name;
    }
  }
}

TEST(Usage, VersionIsTheNameAndTheProjectVersion) {
  const Answer a = Ask({"--version"});
  ASSERT_TRUE(a.answered);
  // Without any line end, npos + 1 is 0 and the first line comes out empty, so the comparison
  // fails.
  EXPECT_EQ(a.text.substr(0, a.text.find('\n') + 1),
            std::string("thermopanel (lptdemo) ") + LPTDEMO_PROJECT_VERSION + "\n");
  EXPECT_NE(a.text.find("\nCopyright (C) 2026 The lptdemo developers\n"), std::string::npos)
      << a.text;
  EXPECT_NE(a.text.find("\nLicense MIT: "), std::string::npos) << a.text;
}

// Everything else is PortSelect's, which prints "Parameter error" for any
// first argument not starting with "/": near misses must stay that way.
TEST(Usage, AnyOtherCommandLineIsLeftAloneWithNothingWritten) {
  // Covers no argument, an empty one, prefixes, suffixes, other case, and a real option in second
  // place, as in "/2 -h".
  const std::vector<std::vector<std::string>> others = {
      {},        {"/1"},         {"/--help"},  {"-x"},          {""},   {"--help=1"},
      {"-help"}, {"--HELP"},     {"help"},     {"-hx"},         {"-H"}, {"--vers"},
      {"-v"},    {"--version2"}, {"/2", "-h"}, {"-2", "--help"}};
  for (const auto& args : others) {
    const Answer a = Ask(args);
    std::string line;
    // The brackets tell an empty argument, "[]", from no argument at all, "".
    for (const auto& s : args) line += "[" + s + "]";
    EXPECT_FALSE(a.answered) << line;
    EXPECT_EQ(a.text, "") << line;
  }
}

}  // namespace
