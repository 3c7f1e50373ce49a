// SPDX-License-Identifier: MIT
// Both programs on every line backend, through its fake over the simulated
// add-on: the same keys as on the sim backend leave the LCD and the DS1620
// in the same state, with no protocol violation; the device's whole life is
// in the fake's log (opened, its lines taken once, at the rest state first,
// given back at the end), whether the program quits or a signal ends it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/backend_comparison.h"
#include "tests/e2e/line_backends.h"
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
using e2e::LineBackend;
using e2e::Setpoint;

// What a person does at the program; the wait status comes back.
using Session = std::function<int(PtySession&)>;

class LineBackendSession : public ::testing::TestWithParam<LineBackend> {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()) << "no scratch directory"; }
  const LineBackend& backend() const { return GetParam(); }
  std::string Log() const { return dir_.File("fake.log"); }

  // Runs `program` with `session` on the line backend (or the sim backend)
  // and returns its snapshot; *status is the wait status.
  std::optional<Json> Run(const char* program, bool on_lines, const Session& session, int* status) {
    const std::string dump = dir_.File(on_lines ? "lines.json" : "sim.json");
    PtySession::Options o;
    o.env = on_lines ? backend().fake.Environment(Log())
                     : std::vector<std::string>{"LPT_BACKEND=sim", "LPTSIM_VIEW=none",
                                                "LPTSIM_EEPROM=none"};
    o.env.push_back("LPTSIM_TEMP=23.5");
    o.env.push_back("LPTSIM_DUMP=" + dump);
    PtySession s(testsupport::BinaryPath(program), o);
    *status = session(s);
    std::string why;
    std::optional<Json> snapshot = testsupport::ReadSnapshot(dump, &why);
    EXPECT_TRUE(snapshot) << program << " on " << (on_lines ? backend().name : "sim") << ": "
                          << why;
    return snapshot;
  }

  // The same session on both backends: the same end, the same state, no
  // violation on either, the device's life in the log. The line backend's
  // snapshot comes back.
  std::optional<Json> CompareBackends(const char* program, const Session& session) {
    int sim_status = -1, lines_status = -1;
    const std::optional<Json> sim = Run(program, false, session, &sim_status);
    const std::optional<Json> lines = Run(program, true, session, &lines_status);
    if (!sim || !lines) return std::nullopt;
    EXPECT_EQ(lines_status, sim_status);
    EXPECT_TRUE((*sim)["violations"].items.empty()) << testsupport::Violations(*sim);
    EXPECT_TRUE((*lines)["violations"].items.empty()) << testsupport::Violations(*lines);
    e2e::ExpectSameState(*sim, *lines);
    backend().expect_lifecycle(testsupport::ReadFile(Log()), program);
    return lines;
  }

  testsupport::TempDir dir_{"line_backend_e2e"};
};

TEST_P(LineBackendSession, ThermopanelSetpointsAndScaleAsOnTheSimBackendUntilASignal) {
  const std::optional<Json> lines = CompareBackends("thermopanel", [](PtySession& s) {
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
  ASSERT_TRUE(lines);
  // The temperature, TH and TL were read back bit by bit through DQ, in
  // Fahrenheit: 23.5 C is 74.3 F, 30 C 86.0 F, 18.5 C 65.3 F.
  const std::vector<std::string> lcd = testsupport::VisibleLines(*lines);
  ASSERT_EQ(lcd.size(), 2u);
  EXPECT_EQ(lcd[0].substr(0, 15), "Temp    TH=86.0");
  EXPECT_EQ(lcd[1].substr(0, 15), "74.3    TL=65.3");
}

TEST_P(LineBackendSession, ThermopanelQuitsAsOnTheSimBackend) {
  CompareBackends("thermopanel", [](PtySession& s) {
    EXPECT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
    Setpoint(s, "1", "High setpoint (in degrees C) ", "27");
    Setpoint(s, "2", "Low setpoint (in degrees C) ", "15");
    s.Type("0");
    return s.WaitExit(kWait);
  });
}

TEST_P(LineBackendSession, MarqueeTextScrollAndStopAsOnTheSimBackend) {
  CompareBackends("marquee", [](PtySession& s) {
    EXPECT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
    s.Type("1");
    EXPECT_TRUE(s.WaitFor("---------|---------|---------|---------|", kWait)) << s.Output();
    s.Type("on the board's lines\r");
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
    s.Type("0");
    return s.WaitExit(kWait);
  });
}

TEST_P(LineBackendSession, MarqueeScrollsOnTheLinesUntilASignalEndsIt) {
  int status = -1;
  const std::optional<Json> lines = Run(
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
  ASSERT_TRUE(lines);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE((*lines)["violations"].items.empty()) << testsupport::Violations(*lines);
  const long long shift = (*lines)["lcd"]["shift"].number;
  EXPECT_GE(shift, 3) << "the display shifted left step by step";
  EXPECT_LT(shift, 40);
  backend().expect_lifecycle(testsupport::ReadFile(Log()), "marquee");
}

INSTANTIATE_TEST_SUITE_P(EveryLineBackend, LineBackendSession,
                         ::testing::ValuesIn(e2e::LineBackends()),
                         [](const ::testing::TestParamInfo<LineBackend>& info) {
                           return e2e::BackendName(info.param);
                         });

}  // namespace
