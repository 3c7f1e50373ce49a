// SPDX-License-Identifier: MIT
// A program over a preloaded fake that refuses the device: the program says
// why in one line on standard error, prints exactly "LPTn not available" on
// standard output, ends with status 1 and never goes on to use the device.
// Both programs run each case.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/preloaded_fake.h"
#include "tests/support/param_name.h"
#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"

namespace e2e_fake {

struct Refusal {
  const char* what;
  std::vector<std::string> env;  // added to the fake's environment
  std::vector<std::string> args;
  std::string reason;       // on standard error, after "program: "
  std::string message;      // on standard output
  std::string logged = {};  // a record the fake's log must hold, "" for none
};

// Test names say the case; the rest is in the failure messages.
inline void PrintTo(const Refusal& r, std::ostream* os) {
  *os << r.what;
}

// A record in the fake's log that shows the device was used after all, and
// what it means.
struct UseOfTheDevice {
  const char* record;
  const char* meaning;
};

// The run: no terminal, standard input on /dev/null; a hang ends after a
// generous time with a wait status that is not an exit.
struct RefusedRun {
  int status = -1;
  std::string out, err;
};
inline RefusedRun RunWithoutTerminal(const char* program, const std::vector<std::string>& args,
                                     const std::vector<std::string>& env) {
  RefusedRun run;
  const int null = open("/dev/null", O_RDONLY);
  if (null < 0) return run;
  testsupport::PipeSession r(testsupport::BinaryPath(program), {args, env, null});
  close(null);
  run.status = r.WaitExit(std::chrono::seconds(60));
  run.out = r.Output();
  run.err = r.Errors();
  return run;
}

// Runs `program` over `fake` as the case says and checks the refusal; the
// fake's log holds none of `uses`.
inline void ExpectRefused(const PreloadedFake& fake, const char* program, const Refusal& c,
                          const std::vector<UseOfTheDevice>& uses) {
  const testsupport::TempDir dir("refused_start");
  ASSERT_FALSE(dir.path().empty()) << "no scratch directory";
  const std::string log = dir.File("fake.log");
  std::vector<std::string> env = fake.Environment(log);
  env.insert(env.end(), c.env.begin(), c.env.end());

  const RefusedRun r = RunWithoutTerminal(program, c.args, env);
  const std::string logged = testsupport::ReadFile(log);

  ASSERT_TRUE(WIFEXITED(r.status)) << "wait status " << r.status << " (hung or crashed?)";
  EXPECT_EQ(WEXITSTATUS(r.status), 1);
  EXPECT_EQ(r.out, c.message);
  EXPECT_EQ(r.err, std::string(program) + ": " + c.reason + "\n");
  if (!c.logged.empty()) {
    EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
  }
  for (const UseOfTheDevice& use : uses) {
    EXPECT_EQ(logged.find(use.record), std::string::npos) << use.meaning << ":\n" << logged;
  }
}

// The parameters of a refusal test: each case on both programs.
using RefusalParam = std::tuple<const char*, Refusal>;
using RefusalTest = ::testing::TestWithParam<RefusalParam>;

inline auto OnBothPrograms(const std::vector<Refusal>& cases) {
  return ::testing::Combine(::testing::Values("thermopanel", "marquee"),
                            ::testing::ValuesIn(cases));
}

// A test name from the program and the case: "marquee_claim_sleeps".
inline std::string CaseName(const ::testing::TestParamInfo<RefusalParam>& info) {
  return std::string(std::get<0>(info.param)) + "_" +
         testsupport::ParamName(std::get<1>(info.param).what);
}

}  // namespace e2e_fake
