// SPDX-License-Identifier: MIT
// The real marquee binary's start-up on the simulated add-on, through the
// LCD driver: the title must be on the module with no violation of the
// controller's protocol or timing. Checked in the simulator's snapshot
// (LPTSIM_DUMP) that the program writes however it ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/sim_run.h"
#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"
#include "tests/support/snapshot.h"

namespace {

using testsupport::Json;
using testsupport::PipeSession;

using e2e::kWait;
const std::string kTitle = "PC controlled LCD demonstration";

// marquee with its standard input and output on pipes, on the simulated
// add-on with a volatile chip, no panel and the snapshot in a scratch folder.
class MarqueeStartUp : public e2e::SimulatedRun {
 protected:
  MarqueeStartUp() : SimulatedRun("drivers_e2e") {}
  PipeSession::Options Options() const {
    PipeSession::Options o;
    o.env = SimEnvironment({"LPTSIM_VIEW=none"});
    return o;
  }
};

// At the menu, start-up is over: LCDInit and the title. The program is
// ended there by a signal, and the snapshot shows the LCD as it stands.
TEST_F(MarqueeStartUp, ShowsTheTitleWithNoViolation) {
  PipeSession marquee(testsupport::BinaryPath("marquee"), Options());
  ASSERT_TRUE(marquee.WaitFor("Choice: ", kWait)) << marquee.Output();
  ASSERT_EQ(kill(marquee.pid(), SIGTERM), 0);
  const int status = marquee.WaitExit(kWait);
  ASSERT_NE(status, -1) << "marquee did not end on SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);

  std::string why;
  const std::optional<Json> snapshot = testsupport::ReadSnapshot(dump_, &why);
  ASSERT_TRUE(snapshot) << why;
  const Json& lcd = (*snapshot)["lcd"];
  const long long columns = lcd["columns"].number;
  ASSERT_GT(columns, 0);
  const std::vector<std::string> visible = testsupport::VisibleLines(*snapshot);
  ASSERT_EQ(visible.size(), 2u);
  EXPECT_EQ(visible[0], kTitle.substr(0, static_cast<std::size_t>(columns)));
  EXPECT_EQ(visible[1], std::string(static_cast<std::size_t>(columns), ' '));
  EXPECT_EQ(testsupport::DdramLine(*snapshot, 0), kTitle + std::string(40 - kTitle.size(), ' '));
  EXPECT_EQ(lcd["address"].number, 31);
  EXPECT_EQ(lcd["shift"].number, 0);
  EXPECT_EQ(lcd["instructions"].number, 6) << "three function sets, display on, entry mode, clear";
  EXPECT_EQ(lcd["characters"].number, 31);
  EXPECT_EQ(testsupport::Violations(*snapshot), "");
}

// With the input at its end from the start, marquee quits at once, and
// quitting clears the LCD: the title was written and then cleared, and
// nothing was breached on the way.
TEST_F(MarqueeStartUp, EndOfInputQuitsAndClearsWithNoViolation) {
  PipeSession marquee(testsupport::BinaryPath("marquee"), Options());
  marquee.CloseInput();
  const int status = marquee.WaitExit(kWait);
  ASSERT_NE(status, -1) << "marquee did not quit at the end of its input";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::string why;
  const std::optional<Json> snapshot = testsupport::ReadSnapshot(dump_, &why);
  ASSERT_TRUE(snapshot) << why;
  const Json& lcd = (*snapshot)["lcd"];
  EXPECT_EQ(lcd["characters"].number, 31) << "the title went out";
  EXPECT_EQ(lcd["instructions"].number, 7) << "start-up's six, then the clear of quitting";
  EXPECT_EQ(testsupport::DdramLine(*snapshot, 0), std::string(40, ' '));
  EXPECT_EQ(lcd["address"].number, 0);
  EXPECT_EQ(lcd["shift"].number, 0);
  EXPECT_EQ(testsupport::Violations(*snapshot), "");
}

}  // namespace
