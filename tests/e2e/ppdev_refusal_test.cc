// A printer port that cannot be had through ppdev: missing, not permitted,
// held by another driver, or a claim that would sleep for ever. Each program
// says why in one line on standard error, prints exactly "LPTn not
// available" on standard output, ends with status 1 and never writes a
// register.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/e2e/ppdev_fake_support.h"
#include "tests/support/param_name.h"
#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"

namespace {

struct Refusal {
  const char* what;
  std::vector<std::string> env;
  std::vector<std::string> args;
  std::string device_and_reason;  // after "program: "
  std::string message;            // on standard output
  std::string logged;             // the fake's record of the refusal
};

// Test names say the case; the rest is in the failure messages.
void PrintTo(const Refusal& r, std::ostream* os) {
  *os << r.what;
}

class PpdevRefusal : public ::testing::TestWithParam<std::tuple<const char*, Refusal>> {};

TEST_P(PpdevRefusal, OneLineWhyThenNotAvailable) {
  const auto& [program, c] = GetParam();
  const testsupport::TempDir dir("ppdev_refusal");
  ASSERT_FALSE(dir.path().empty()) << "no scratch directory";
  const std::string log = dir.File("ppdev.log");
  std::vector<std::string> env = ppdev_e2e::FakeEnvironment();
  env.push_back("PPDEV_FAKE_LOG=" + log);
  env.insert(env.end(), c.env.begin(), c.env.end());

  const e2e_fake::RefusedRun r = e2e_fake::RunWithoutTerminal(program, c.args, env);
  const std::string logged = testsupport::ReadFile(log);

  ASSERT_TRUE(WIFEXITED(r.status)) << "wait status " << r.status << " (hung or crashed?)";
  EXPECT_EQ(WEXITSTATUS(r.status), 1);
  EXPECT_EQ(r.out, c.message);
  EXPECT_EQ(r.err, std::string(program) + ": " + c.device_and_reason + "\n");
  EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
  EXPECT_EQ(logged.find("PPWCONTROL"), std::string::npos) << "a register was written:\n" << logged;
}

const std::string kMissing =
    "No such file or directory (no such printer port, or the ppdev module is not loaded: "
    "modprobe ppdev; LPT_BACKEND=sim runs the simulated add-on)";
const std::string kBusy =
    "busy: held by another driver (the printer driver lp or another program; rmmod lp frees it "
    "from lp)";

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, PpdevRefusal,
    ::testing::Combine(
        ::testing::Values("thermopanel", "marquee"),
        ::testing::Values(Refusal{"missing",
                                  {"LPTSIM_PORTS=1"},
                                  {"/2"},
                                  "/dev/parport1: " + kMissing,
                                  "LPT2 not available\n",
                                  "open /dev/parport1 = ENOENT"},
                          Refusal{"denied",
                                  {"PPDEV_FAKE_DENY=0"},
                                  {},
                                  "/dev/parport0: Permission denied (is the user in group lp?)",
                                  "LPT1 not available\n",
                                  "open /dev/parport0 = EACCES"},
                          Refusal{"busy",
                                  {"PPDEV_FAKE_BUSY=0"},
                                  {"/1"},
                                  "/dev/parport0: " + kBusy,
                                  "LPT1 not available\n",
                                  "ioctl PPCLAIM = ENXIO"},
                          Refusal{"claim sleeps",
                                  {"LPTSIM_PORTS=1,3", "PPDEV_FAKE_HANG=2"},
                                  {"/3"},
                                  "/dev/parport2: " + kBusy,
                                  "LPT3 not available\n",
                                  "ioctl PPCLAIM = EINTR"})),
    [](const auto& info) {
      return e2e_fake::CaseName(std::get<0>(info.param), std::get<1>(info.param).what);
    });

}  // namespace
