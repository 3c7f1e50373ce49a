// SPDX-License-Identifier: MIT
// thermopanel on an FT2232C/D, through the fake libftdi over the simulated
// add-on: channel A's MPSSE (ADBUS0-7, ACBUS0-3) carries the default wiring,
// the set-points go in and come back through DQ bit by bit, and the kernel's
// serial driver is given back at the end.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <optional>
#include <string>

#include "tests/e2e/ftdi_fake_support.h"
#include "tests/e2e/menu_steps.h"
#include "tests/support/pty_session.h"
#include "tests/support/snapshot.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::PtySession;

TEST(FtdiFt2232c, ThermopanelSetsAndReadsBackTheSetpoints) {
  testsupport::TempDir dir("ftdi_2232c");
  ASSERT_FALSE(dir.path().empty()) << "no scratch directory";
  PtySession::Options o;
  o.env = ftdi_e2e::kFake.Environment(dir.File("ftdi.log"));
  o.env.push_back("FTDI_FAKE_ADAPTERS=2232C:FTC1");
  o.env.push_back("LPTSIM_TEMP=23.5");
  o.env.push_back("LPTSIM_DUMP=" + dir.File("dump.json"));
  PtySession s(testsupport::BinaryPath("thermopanel"), o);
  ASSERT_TRUE(s.WaitFor(e2e::kChoice, e2e::kWait)) << s.Output();
  e2e::Setpoint(s, "1", "High setpoint (in degrees C) ", "29");
  e2e::Setpoint(s, "2", "Low setpoint (in degrees C) ", "17.5");
  s.Type("0");
  const int status = s.WaitExit(e2e::kWait);
  ASSERT_TRUE(WIFEXITED(status)) << s.Output();
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::string why;
  const std::optional<testsupport::Json> snapshot =
      testsupport::ReadSnapshot(dir.File("dump.json"), &why);
  ASSERT_TRUE(snapshot) << why;
  EXPECT_EQ(testsupport::Violations(*snapshot), "");
  EXPECT_EQ((*snapshot)["ds1620"]["th"].number, 58);  // 29.0 C in half degrees
  EXPECT_EQ((*snapshot)["ds1620"]["tl"].number, 35);  // 17.5 C
  // Read back through DQ by the monitoring passes, then the end's "---- ".
  const std::vector<std::string> lcd = testsupport::VisibleLines(*snapshot);
  ASSERT_EQ(lcd.size(), 2u);
  EXPECT_EQ(lcd[0].substr(0, 15), "Temp    TH=29.0");
  EXPECT_EQ(lcd[1].substr(0, 15), "----    TL=17.5");

  const std::string log = testsupport::ReadFile(dir.File("ftdi.log"));
  for (const char* line : {"open 2232C #0 channel A = ok", "bitmode MPSSE", "let go E\n",
                           "ftdi_sio attached again", "close"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
}

}  // namespace
