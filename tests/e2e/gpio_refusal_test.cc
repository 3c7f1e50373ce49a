// A board on GPIO lines that cannot be had: no such chip, a chip the user may
// not open, a line another consumer holds, a line beyond the chip, a wrong
// LPT_GPIO_LINES. Each program says why in one line on standard error, prints
// exactly "LPTn not available" on standard output, ends with status 1 and
// never requests or drives a line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/e2e/gpio_fake_support.h"
#include "tests/support/temp_dir.h"

namespace {

struct Refusal {
  const char* what;
  std::vector<std::string> env;
  std::vector<std::string> args;
  std::string reason;   // after "program: "
  std::string message;  // on standard output
};

// Test names say the case; the rest is in the failure messages.
void PrintTo(const Refusal& r, std::ostream* os) {
  *os << r.what;
}

class GpioRefusal : public ::testing::TestWithParam<std::tuple<const char*, Refusal>> {};

TEST_P(GpioRefusal, OneLineWhyThenNotAvailable) {
  const auto& [program, c] = GetParam();
  const testsupport::TempDir dir("gpio_refusal");
  ASSERT_FALSE(dir.path().empty()) << "no scratch directory";
  const std::string log = dir.File("gpio.log");
  std::vector<std::string> env = gpio_e2e::FakeEnvironment();
  env.push_back("GPIO_FAKE_LOG=" + log);
  env.insert(env.end(), c.env.begin(), c.env.end());

  const e2e_fake::RefusedRun r = e2e_fake::RunWithoutTerminal(program, c.args, env);
  const std::string logged = testsupport::ReadFile(log);

  ASSERT_TRUE(WIFEXITED(r.status)) << "wait status " << r.status << " (hung or crashed?)";
  EXPECT_EQ(WEXITSTATUS(r.status), 1);
  EXPECT_EQ(r.out, c.message);
  EXPECT_EQ(r.err, std::string(program) + ": " + c.reason + "\n");
  EXPECT_EQ(logged.find("request"), std::string::npos) << "lines were requested:\n" << logged;
  EXPECT_EQ(logged.find("set"), std::string::npos) << "a line was driven:\n" << logged;
}

const std::string kNoChip =
    "No such file or directory (no such GPIO chip: gpiodetect lists them, LPT_GPIO_CHIP names "
    "one; LPT_BACKEND=sim runs the simulated add-on)";

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, GpioRefusal,
    ::testing::Combine(
        ::testing::Values("thermopanel", "marquee"),
        ::testing::Values(
            Refusal{"no chip",
                    {"LPTSIM_PORTS=1"},
                    {"/2"},
                    "/dev/gpiochip1: " + kNoChip,
                    "LPT2 not available\n"},
            Refusal{"no chip by name",
                    {"LPT_GPIO_CHIP=gpiochip3"},
                    {},
                    "/dev/gpiochip3: " + kNoChip,
                    "LPT1 not available\n"},
            Refusal{"denied",
                    {"GPIO_FAKE_DENY=0"},
                    {},
                    "/dev/gpiochip0: Permission denied (is the user in group gpio?)",
                    "LPT1 not available\n"},
            Refusal{"held",
                    {"GPIO_FAKE_HELD=4:w1-gpio"},
                    {"/1"},
                    "/dev/gpiochip0: line 4 (CLK): Device or resource busy: held by \"w1-gpio\" "
                    "(gpioinfo lists who holds which line)",
                    "LPT1 not available\n"},
            Refusal{"beyond the chip",
                    {"LPTSIM_PORTS=1,2", "GPIO_FAKE_LINES=8"},
                    {"/2"},
                    "/dev/gpiochip1: line 23 (D0): beyond the chip, whose lines are 0 to 7 "
                    "(LPT_GPIO_LINES sets the lines, LPT_GPIO_CHIP the chip)",
                    "LPT2 not available\n"},
            Refusal{"wrong wiring",
                    {"LPT_GPIO_LINES=D0=5,D1=5"},
                    {},
                    "LPT_GPIO_LINES: line 5 is given to both D0 and D1",
                    "LPT1 not available\n"})),
    [](const auto& info) {
      return e2e_fake::CaseName(std::get<0>(info.param), std::get<1>(info.param).what);
    });

}  // namespace
