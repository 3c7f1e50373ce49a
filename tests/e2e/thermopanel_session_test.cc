// SPDX-License-Identifier: MIT
// A person's session with the real thermopanel binary on the simulated
// add-on, under a pseudo-terminal: set TH and TL, switch to Fahrenheit, set
// one there, quit; the screen and the simulator's snapshot at exit checked.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/sim_run.h"
#include "tests/support/pty_session.h"
#include "tests/support/snapshot.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Json;
using testsupport::PtySession;

using e2e::kChoice;
using e2e::kWait;
using e2e::Setpoint;

std::string Line(const std::string& text) {
  std::string line = text;
  line.resize(16, ' ');
  return line;
}

class ThermopanelSession : public e2e::SimulatedRun {
 protected:
  ThermopanelSession() : SimulatedRun("thermopanel_e2e") {}
  PtySession::Options Options(const std::string& view = "none") const {
    PtySession::Options o;
    o.env = SimEnvironment({"LPTSIM_VIEW=" + view, "LPTSIM_TEMP=23.5"});
    return o;
  }

  // Sets TH 30 and TL 20 in Celsius, switches to Fahrenheit, sets TH 78 F.
  static void PersonsSession(PtySession& s) {
    ASSERT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
    EXPECT_TRUE(s.screen().Contains("PC CONTROLLED LCD & THERMOSTAT DEMONSTRATION"));
    EXPECT_TRUE(s.screen().Contains("4. Fahrenheit scale"));
    Setpoint(s, "1", "High setpoint (in degrees C) ", "30");
    Setpoint(s, "2", "Low setpoint (in degrees C) ", "20");
    s.Type("4");
    ASSERT_TRUE(s.WaitFor(kChoice, kWait));
    s.Pump(1500ms);
    Setpoint(s, "1", "High setpoint (in degrees F) ", "78");
    s.Type("0");
  }
};

TEST_F(ThermopanelSession, SetBothPointsSwitchToFahrenheitAndQuit) {
  PtySession s(testsupport::BinaryPath("thermopanel"), Options());
  PersonsSession(s);
  const int status = s.WaitExit(kWait);
  ASSERT_TRUE(WIFEXITED(status)) << s.Output();
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(s.screen().Contains("Choice:"));

  std::string why;
  const std::optional<Json> snapshot = testsupport::ReadSnapshot(dump_, &why);
  ASSERT_TRUE(snapshot) << why;
  const Json& d = *snapshot;
  const std::vector<std::string> visible = testsupport::VisibleLines(d);
  ASSERT_EQ(visible.size(), 2u);
  // 78 F truncates to count 51 (25.5 C, 77.9 F); TL 20.0 C is 68.0 F; the
  // end writes "---- " over the temperature.
  EXPECT_EQ(visible[0], Line("Temp    TH=77.9"));
  EXPECT_EQ(visible[1], Line("----    TL=68.0"));
  EXPECT_EQ(d["ds1620"]["th"].number, 51);
  EXPECT_EQ(d["ds1620"]["tl"].number, 40);
  EXPECT_TRUE(d["violations"].items.empty()) << testsupport::Violations(d);
}

TEST_F(ThermopanelSession, RefusedEntriesSayOutOfRangeAndRing) {
  PtySession s(testsupport::BinaryPath("thermopanel"), Options());
  ASSERT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
  s.Type("1");
  ASSERT_TRUE(s.WaitFor("High setpoint (in degrees C) ", kWait));
  s.Type("500\r");
  ASSERT_TRUE(s.WaitFor("Error: Out of Range", kWait)) << s.Output();
  ASSERT_TRUE(s.WaitFor(kChoice, kWait));
  EXPECT_GE(s.screen().bells(), 1);
  // Text that is not a number is refused too, and its line is gone: the
  // next prompt waits for a new line.
  s.Type("1");
  ASSERT_TRUE(s.WaitFor("High setpoint (in degrees C) ", kWait));
  s.Type("warm\r");
  ASSERT_TRUE(s.WaitFor("Error: Out of Range", kWait)) << s.Output();
  ASSERT_TRUE(s.WaitFor(kChoice, kWait));
  Setpoint(s, "1", "High setpoint (in degrees C) ", "28.5");
  s.Type("0");
  const int status = s.WaitExit(kWait);
  ASSERT_TRUE(WIFEXITED(status)) << s.Output();
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string why;
  const std::optional<Json> snapshot = testsupport::ReadSnapshot(dump_, &why);
  ASSERT_TRUE(snapshot) << why;
  const Json& d = *snapshot;
  EXPECT_EQ(d["ds1620"]["th"].number, 57);
  const std::vector<std::string> visible = testsupport::VisibleLines(d);
  ASSERT_EQ(visible.size(), 2u);
  EXPECT_EQ(visible[0].substr(0, 15), "Temp    TH=28.5");
  EXPECT_TRUE(d["violations"].items.empty()) << testsupport::Violations(d);
}

// The simulator draws the LCD on the program's own terminal.
TEST_F(ThermopanelSession, PanelShowsTheLcdOnTheTerminal) {
  PtySession s(testsupport::BinaryPath("thermopanel"), Options("auto"));
  ASSERT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
  Setpoint(s, "1", "High setpoint (in degrees C) ", "30");
  Setpoint(s, "2", "Low setpoint (in degrees C) ", "20");
  ASSERT_TRUE(s.WaitFor("TL=20.0", kWait)) << s.Output();
  EXPECT_TRUE(s.screen().Contains("Temp    TH=30.0")) << s.screen().Text();
  EXPECT_TRUE(s.screen().Contains("23.5    TL=20.0")) << s.screen().Text();
  s.Type("0");
  const int status = s.WaitExit(kWait);
  ASSERT_TRUE(WIFEXITED(status)) << s.Output();
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string why;
  const std::optional<Json> snapshot = testsupport::ReadSnapshot(dump_, &why);
  ASSERT_TRUE(snapshot) << why;
  EXPECT_TRUE((*snapshot)["violations"].items.empty()) << testsupport::Violations(*snapshot);
}

}  // namespace
