// SPDX-License-Identifier: MIT
// The way into a program: --help, -h and --version are answered without the
// program; every other command line reaches the program's main whole, with
// the simulated add-on among the backends, and main's status is the exit
// status.
#include "entry/entry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "port/backend_table.h"
#include "tests/support/argv.h"

namespace {

std::vector<std::string> g_seen;  // the command line the program's main got
bool g_sim_ready = false;         // LPT_BACKEND=sim could be made when it ran

int RecordingMain(int argc, char** argv) {
  g_seen.assign(argv, argv + argc);
  const lpt::BackendEntry* sim = lpt::FindBackend("sim");
  g_sim_ready = sim != nullptr && sim->make != nullptr;
  return 7;
}

constexpr entry::Program kProgram = {"demo", "Does nothing on the LCD.", RecordingMain};

struct Outcome {
  int status;
  bool ran;
  std::string out;
};

Outcome Enter(std::vector<std::string> args) {
  testsupport::Argv command("demo", std::move(args));
  g_seen.clear();
  testing::internal::CaptureStdout();
  const int status = entry::Run(kProgram, command.argc(), command.argv());
  const std::string out = testing::internal::GetCapturedStdout();
  return {status, !g_seen.empty(), out};
}

TEST(Entry, InfoOptionsAreAnsweredWithoutTheProgram) {
  struct Case {
    const char* option;
    const char* starts;  // the answer's first bytes
  } const cases[] = {
      {"--help", "Usage: demo [/1 | /2 | /3 | /4]\n"},
      {"-h", "Usage: demo [/1 | /2 | /3 | /4]\n"},
      {"--version", "demo (lptdemo) "},
  };
  for (const Case& c : cases) {
    const Outcome o = Enter({c.option});
    EXPECT_EQ(o.status, 0) << c.option;
    EXPECT_FALSE(o.ran) << c.option;
    EXPECT_EQ(o.out.rfind(c.starts, 0), 0u) << c.option << ": " << o.out;
  }
  EXPECT_NE(Enter({"--help"}).out.find("Does nothing on the LCD.\n"), std::string::npos);
}

TEST(Entry, AnyOtherCommandLineRunsTheProgramWithTheSimulatorRegistered) {
  const std::vector<std::vector<std::string>> lines = {{}, {"/2"}, {"/1", "--help"}, {"-x"}};
  for (const auto& args : lines) {
    std::string shown;
    for (const auto& a : args) shown += "[" + a + "]";
    const Outcome o = Enter(args);
    EXPECT_EQ(o.status, 7) << shown;
    ASSERT_TRUE(o.ran) << shown;
    std::vector<std::string> expected = {"demo"};
    expected.insert(expected.end(), args.begin(), args.end());
    EXPECT_EQ(g_seen, expected) << shown;
    EXPECT_TRUE(g_sim_ready) << shown;
    EXPECT_EQ(o.out, "") << shown;
  }
}

}  // namespace
