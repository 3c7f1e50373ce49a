// SPDX-License-Identifier: MIT
// Both programs on the gpio backend, through the fake GPIO character device:
// the same keys as on the sim backend leave the LCD and the DS1620 in the
// same state, with no protocol violation; the chip is opened, its lines
// requested once under the program's name and released at the end, also
// when a signal ends the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/backend_comparison.h"
#include "tests/e2e/gpio_fake_support.h"
#include "tests/e2e/menu_steps.h"
#include "tests/support/pty_session.h"
#include "tests/support/snapshot.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Json;
using testsupport::PtySession;

using e2e::kChoice;
using e2e::kWait;
using e2e::Setpoint;

// What a person does at the program; the wait status comes back.
using Session = std::function<int(PtySession&)>;

using e2e::ExpectSameState;

class GpioSession : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()) << "no scratch directory"; }
  std::string Log() const { return dir_.File("gpio.log"); }

  // Runs `program` with `session` on the backend and returns its snapshot;
  // *status is the wait status.
  std::optional<Json> Run(const char* program, bool on_gpio, const Session& session, int* status) {
    const std::string dump = dir_.File(on_gpio ? "gpio.json" : "sim.json");
    PtySession::Options o;
    o.env = on_gpio ? gpio_e2e::kFake.Environment(Log())
                    : std::vector<std::string>{"LPT_BACKEND=sim", "LPTSIM_VIEW=none",
                                               "LPTSIM_EEPROM=none"};
    o.env.push_back("LPTSIM_TEMP=23.5");
    o.env.push_back("LPTSIM_DUMP=" + dump);
    PtySession s(testsupport::BinaryPath(program), o);
    *status = session(s);
    std::string why;
    std::optional<Json> snapshot = testsupport::ReadSnapshot(dump, &why);
    EXPECT_TRUE(snapshot) << program << (on_gpio ? " on gpio: " : " on sim: ") << why;
    return snapshot;
  }

  // The same session on both backends: the same end, the same state, no
  // violation on either. The gpio run's snapshot comes back.
  std::optional<Json> CompareBackends(const char* program, const Session& session) {
    int sim_status = -1, gpio_status = -1;
    const std::optional<Json> sim = Run(program, false, session, &sim_status);
    const std::optional<Json> gpio = Run(program, true, session, &gpio_status);
    if (!sim || !gpio) return std::nullopt;
    EXPECT_EQ(gpio_status, sim_status);
    EXPECT_TRUE((*sim)["violations"].items.empty()) << testsupport::Violations(*sim);
    EXPECT_TRUE((*gpio)["violations"].items.empty()) << testsupport::Violations(*gpio);
    ExpectSameState(*sim, *gpio);
    ExpectGpioLifecycle(program);
    return gpio;
  }

  // The calls of the run, in order: the chip's lines checked, one request
  // under the program's name, the chip closed, PortInit's idle control lines
  // (CLK high alone) 250 ms after the request, the lines released.
  void ExpectGpioLifecycle(const std::string& program) {
    const std::string log = testsupport::ReadFile(Log());
    const std::string in_order[] = {"open /dev/gpiochip0 = ok",
                                    "ioctl GPIO_GET_CHIPINFO_IOCTL = ok",
                                    "ioctl GPIO_V2_GET_LINEINFO_IOCTL = ok",
                                    "request 12 lines for " + program,
                                    "ioctl GPIO_V2_GET_LINE_IOCTL = ok",
                                    "close chip",
                                    "first set mask 0xF00 bits 0x800",
                                    "release 12 lines"};
    std::size_t at = 0;
    for (const std::string& line : in_order) {
      const auto found = log.find(line, at);
      ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\nlog:\n"
                                          << log;
      at = found;
    }
    EXPECT_EQ(log.find("= E"), std::string::npos) << "a GPIO call failed:\n" << log;
    EXPECT_EQ(log.find("request", log.find("request") + 1), std::string::npos)
        << "one request for the whole run:\n"
        << log;
    EXPECT_GE(e2e_fake::LoggedTime(log, "first set") - e2e_fake::LoggedTime(log, "request"),
              250000);
  }

  testsupport::TempDir dir_{"gpio_e2e"};
};

TEST_F(GpioSession, ThermopanelSetpointsAndScaleAsOnTheSimBackend) {
  const std::optional<Json> gpio = CompareBackends("thermopanel", [](PtySession& s) {
    EXPECT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
    s.Pump(1500ms);  // the first conversion and monitoring passes
    Setpoint(s, "1", "High setpoint (in degrees C) ", "30");
    Setpoint(s, "2", "Low setpoint (in degrees C) ", "18.5");
    s.Type("4");
    EXPECT_TRUE(s.WaitFor(kChoice, kWait));
    s.Pump(1500ms);
    // Ended by a signal at the menu, the LCD still shows the temperature.
    s.SendSignal(SIGTERM);
    return s.WaitExit(kWait);
  });
  ASSERT_TRUE(gpio);
  // The temperature, TH and TL were read back bit by bit through DQ, in
  // Fahrenheit: 23.5 C is 74.3 F, 30 C 86.0 F, 18.5 C 65.3 F.
  const std::vector<std::string> lcd = testsupport::VisibleLines(*gpio);
  ASSERT_EQ(lcd.size(), 2u);
  EXPECT_EQ(lcd[0].substr(0, 15), "Temp    TH=86.0");
  EXPECT_EQ(lcd[1].substr(0, 15), "74.3    TL=65.3");
}

TEST_F(GpioSession, ThermopanelQuitsAsOnTheSimBackend) {
  CompareBackends("thermopanel", [](PtySession& s) {
    EXPECT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
    Setpoint(s, "1", "High setpoint (in degrees C) ", "27");
    s.Type("0");
    return s.WaitExit(kWait);
  });
}

TEST_F(GpioSession, MarqueeTextScrollAndStopAsOnTheSimBackend) {
  CompareBackends("marquee", [](PtySession& s) {
    EXPECT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
    s.Type("1");
    EXPECT_TRUE(s.WaitFor("---------|---------|---------|---------|", kWait)) << s.Output();
    s.Type("Raspberry Pi header\r");
    EXPECT_TRUE(s.WaitFor(kChoice, kWait));
    s.Type("2");  // scroll left, then right, then stop: the text stands still
    EXPECT_TRUE(s.WaitFor(kChoice, kWait));
    s.Pump(700ms);
    s.Type("3");
    EXPECT_TRUE(s.WaitFor(kChoice, kWait));
    s.Pump(300ms);
    s.Type("4");
    EXPECT_TRUE(s.WaitFor(kChoice, kWait));
    s.Pump(300ms);
    s.SendSignal(SIGTERM);
    return s.WaitExit(kWait);
  });
}

TEST_F(GpioSession, MarqueeScrollsOnTheGpioLinesUntilASignalEndsIt) {
  int status = -1;
  const std::optional<Json> gpio = Run(
      "marquee", true,
      [](PtySession& s) {
        EXPECT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
        s.Type("2");
        EXPECT_TRUE(s.WaitFor(kChoice, kWait));
        s.Pump(1000ms);  // five steps at the default 200 ms
        s.SendSignal(SIGTERM);
        return s.WaitExit(kWait);
      },
      &status);
  ASSERT_TRUE(gpio);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE((*gpio)["violations"].items.empty()) << testsupport::Violations(*gpio);
  const long long shift = (*gpio)["lcd"]["shift"].number;
  EXPECT_GE(shift, 3) << "the display shifted left step by step";
  EXPECT_LT(shift, 40);
  ExpectGpioLifecycle("marquee");
}

}  // namespace
