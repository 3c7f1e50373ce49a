// SPDX-License-Identifier: MIT
// The options answered before the port is chosen: --help and -h print the
// usage, --version the name and version; every other command line is left
// to PortSelect with nothing written.
#include "entry/help.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "port/backend_table.h"
#include "simport/sim_row.h"
#include "tests/support/argv.h"

namespace {

constexpr entry::Program kProgram = {"thermopanel", "Shows things on the LCD.", nullptr};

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
  a.answered = entry::AnswerInfoOption(command.argc(), command.argv(), kProgram, out);
  std::fclose(out);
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
  EXPECT_EQ(a.text.substr(0, a.text.find('\n') + 1),
            std::string("thermopanel (lptdemo) ") + LPTDEMO_PROJECT_VERSION + "\n");
  EXPECT_NE(a.text.find("\nCopyright (C) 2026 The lptdemo developers\n"), std::string::npos)
      << a.text;
  EXPECT_NE(a.text.find("\nLicense MIT: "), std::string::npos) << a.text;
}

// Everything else is PortSelect's, which prints "Parameter error" for any
// first argument not starting with "/": near misses must stay that way.
TEST(Usage, AnyOtherCommandLineIsLeftAloneWithNothingWritten) {
  const std::vector<std::vector<std::string>> others = {
      {},        {"/1"},         {"/--help"},  {"-x"},          {""},   {"--help=1"},
      {"-help"}, {"--HELP"},     {"help"},     {"-hx"},         {"-H"}, {"--vers"},
      {"-v"},    {"--version2"}, {"/2", "-h"}, {"-2", "--help"}};
  for (const auto& args : others) {
    const Answer a = Ask(args);
    std::string line;
    for (const auto& s : args) line += "[" + s + "]";
    EXPECT_FALSE(a.answered) << line;
    EXPECT_EQ(a.text, "") << line;
  }
}

}  // namespace
