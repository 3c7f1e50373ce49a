// SPDX-License-Identifier: MIT
// Both programs through the ppdev backend, on the fake kernel driver: the
// port is opened, registered exclusively and claimed, the LCD gets its text
// through PPWDATA/PPWCONTROL, the DS1620 is read through PPRSTATUS, and the
// port is released and closed at the end, also when a signal ends the
// program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/ppdev_fake_support.h"
#include "tests/support/fixed_waits.h"
#include "tests/support/pty_session.h"
#include "tests/support/snapshot.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Json;

class PpdevSession : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()) << "no scratch directory"; }
  std::string Dump() const { return dir_.File("dump.json"); }
  std::string Log() const { return dir_.File("ppdev.log"); }

  testsupport::PtySession::Options Options() const {
    testsupport::PtySession::Options o;
    o.env = ppdev_e2e::kFake.Environment(Log());
    o.env.push_back("LPTSIM_DUMP=" + Dump());
    return o;
  }

  void ExpectPpdevLifecycle() { ppdev_e2e::ExpectPpdevLifecycle(Log(), Dump()); }

  testsupport::TempDir dir_{"ppdev_e2e"};
};

TEST_F(PpdevSession, ThermopanelShowsTheThermometerAndQuits) {
  testsupport::PtySession s(testsupport::BinaryPath("thermopanel"), Options());
  ASSERT_TRUE(s.WaitFor("Choice: ", 30s)) << s.Output();
  s.Pump(1500ms);  // monitoring passes
  s.Type("0");
  const int status = s.WaitExit(30s);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string why;
  const std::optional<Json> snapshot = testsupport::ReadSnapshot(Dump(), &why);
  ASSERT_TRUE(snapshot) << why;
  const std::vector<std::string> lcd = testsupport::VisibleLines(*snapshot);
  ASSERT_EQ(lcd.size(), 2u);
  // TH as the simulated chip holds it (25.0 C) was read back bit by bit
  // through the status register.
  EXPECT_EQ(lcd[0].substr(0, 15), "Temp    TH=25.0");
  EXPECT_EQ(lcd[1].substr(8, 7), "TL=20.0");
  ExpectPpdevLifecycle();
}

TEST_F(PpdevSession, MarqueeShowsItsTextAndReleasesThePortOnSigterm) {
  testsupport::PtySession s(testsupport::BinaryPath("marquee"), Options());
  ASSERT_TRUE(s.WaitFor("Choice: ", 30s)) << s.Output();
  // Signalled once it waits for a key: the fake's close writes the snapshot,
  // which allocates, so a signal that lands while the program allocates (its
  // console is set up in the first kbhit after the menu) would deadlock the
  // exit hook in the fake, which the kernel's close never does.
  s.Pump(500ms);
  s.SendSignal(SIGTERM);
  const int status = s.WaitExit(30s);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  std::string why;
  const std::optional<Json> snapshot = testsupport::ReadSnapshot(Dump(), &why);
  ASSERT_TRUE(snapshot) << why;
  const std::vector<std::string> lcd = testsupport::VisibleLines(*snapshot);
  ASSERT_EQ(lcd.size(), 2u);
  EXPECT_EQ(lcd[0], std::string("PC controlled LCD demonstration").substr(0, lcd[0].size()));
  ExpectPpdevLifecycle();
}

}  // namespace
