// SPDX-License-Identifier: MIT
// A person's session with the real marquee binary on the simulated add-on,
// under a pseudo-terminal: type a text, scroll it, change the rate, stop,
// quit; the screen and the simulator's snapshot at the end are checked.
#include <gtest/gtest.h>
#include <signal.h>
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
const std::string kRuler = "---------|---------|---------|---------|";

class MarqueeSession : public e2e::SimulatedRun {
 protected:
  MarqueeSession() : SimulatedRun("marquee_e2e") {}
  PtySession::Options Options() const {
    PtySession::Options o;
    o.env = SimEnvironment({});
    return o;
  }

  // Types a text at the "1" prompt, starts the left scroll, and sets the rate
  // to 50 ms while it runs.
  void TextScrollAndRate(PtySession& s, const std::string& text) {
    ASSERT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
    EXPECT_TRUE(s.screen().Contains("PC CONTROLLED LCD DEMONSTRATION"));
    EXPECT_TRUE(s.screen().Contains("5. Set scroll rate"));
    s.Type("1");
    ASSERT_TRUE(s.WaitFor(kRuler, kWait)) << s.Output();
    s.Type(text);
    ASSERT_TRUE(s.WaitFor(text, kWait)) << "the line editor echoes";
    EXPECT_TRUE(s.screen().Contains(text));
    s.Type("\r");
    ASSERT_TRUE(s.WaitFor(kChoice, kWait));
    s.Type("2");
    ASSERT_TRUE(s.WaitFor(kChoice, kWait));
    s.Pump(1000ms);
    s.Type("5");
    ASSERT_TRUE(s.WaitFor("Current scroll rate = 200 mS", kWait)) << s.Output();
    ASSERT_TRUE(s.WaitFor("Enter scrolling rate (10-1000mS, 0 to quit) ", kWait));
    s.Type("50\r");
    ASSERT_TRUE(s.WaitFor(kChoice, kWait));
    s.Type("5");
    ASSERT_TRUE(s.WaitFor("Current scroll rate = 50 mS", kWait)) << "the new rate holds";
    s.Type("0\r");
    ASSERT_TRUE(s.WaitFor(kChoice, kWait));
    s.Pump(500ms);
  }
};

TEST_F(MarqueeSession, TextScrollRateStopQuit) {
  PtySession s(testsupport::BinaryPath("marquee"), Options());
  TextScrollAndRate(s, "Hello, marquee!");
  s.Type("4");
  ASSERT_TRUE(s.WaitFor(kChoice, kWait));
  s.Type("0");
  const int status = s.WaitExit(kWait);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(s.screen().Contains("0. Quit")) << "the console is not cleared at the end";
  std::string why;
  const std::optional<Json> snapshot = testsupport::ReadSnapshot(dump_, &why);
  ASSERT_TRUE(snapshot) << why;
  const Json& d = *snapshot;
  const std::vector<std::string> visible = testsupport::VisibleLines(d);
  ASSERT_FALSE(visible.empty());
  for (const std::string& line : visible) {
    EXPECT_EQ(line.find_first_not_of(' '), std::string::npos)
        << "quitting clears the LCD: " << line;
  }
  EXPECT_EQ(d["lcd"]["shift"].number, 0);
  EXPECT_TRUE(d["violations"].items.empty()) << testsupport::Violations(d);
}

// Ended by a signal while still scrolling: the snapshot shows the text on
// line 1 with the window moved to the left.
TEST_F(MarqueeSession, SnapshotWhileScrollingShowsTheShiftedText) {
  const std::string text = "Hello, marquee!";
  PtySession s(testsupport::BinaryPath("marquee"), Options());
  TextScrollAndRate(s, text);
  s.SendSignal(SIGTERM);
  const int status = s.WaitExit(kWait);
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFSIGNALED(status) || WIFEXITED(status));
  std::string why;
  const std::optional<Json> snapshot = testsupport::ReadSnapshot(dump_, &why);
  ASSERT_TRUE(snapshot) << why;
  const Json& d = *snapshot;
  const std::vector<std::string> visible = testsupport::VisibleLines(d);
  ASSERT_EQ(visible.size(), 2u);
  EXPECT_TRUE(d["violations"].items.empty()) << testsupport::Violations(d);
  const long long shift = d["lcd"]["shift"].number;
  ASSERT_GE(shift, 0);
  ASSERT_LT(shift, 40);
  const std::string line = text + std::string(40 - text.size(), ' ');
  EXPECT_EQ(testsupport::DdramLine(d, 0), line);
  // The window shows positions of line 1 from the shift on, wrapping at 40.
  std::string want;
  for (std::size_t i = 0; i < visible[0].size(); ++i) want += line[(shift + i) % 40];
  EXPECT_EQ(visible[0], want);
  EXPECT_EQ(visible[1].find_first_not_of(' '), std::string::npos);
}

}  // namespace
