// SPDX-License-Identifier: MIT
// An adapter unplugged under a running program, through the fake libftdi
// over the simulated add-on: the program ends with one line, status 1 and
// the terminal given back, and the fake sees the adapter closed. (The
// sessions and refusals every line backend shares are
// line_backend_session_test.cc's and line_backend_refusal_test.cc's.)
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <string>

#include "tests/e2e/ftdi_fake_support.h"
#include "tests/e2e/menu_steps.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testsupport::PtySession;

using e2e::kChoice;
using e2e::kWait;

class FtdiSession : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()) << "no scratch directory"; }
  std::string Log() const { return dir_.File("ftdi.log"); }
  testsupport::TempDir dir_{"ftdi_e2e"};
};

TEST_F(FtdiSession, AnAdapterUnpluggedWhileScrollingEndsTheProgramAndGivesTheTerminalBack) {
  PtySession::Options o;
  o.args = {"-c", "read go; marquee; echo \"ended $?\"; read done"};
  o.env = ftdi_e2e::kFake.Environment(Log());
  o.env.push_back(
      "PATH=" +
      testsupport::BinaryPath("marquee").substr(0, testsupport::BinaryPath("marquee").rfind('/')) +
      ":/usr/bin:/bin");
  o.env.push_back("FTDI_FAKE_UNPLUG_AFTER=150");  // some scroll steps in
  PtySession s("/bin/sh", o);
  // Settings a fresh pseudo-terminal does not have, so that "given back"
  // cannot pass for "set to the defaults".
  termios t{};
  ASSERT_EQ(tcgetattr(s.master_fd(), &t), 0);
  t.c_cc[VERASE] = 0x08;
  ASSERT_EQ(tcsetattr(s.master_fd(), TCSANOW, &t), 0);
  const std::string before = s.SttySettings();
  s.Type("go\n");
  ASSERT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
  s.Type("2");
  ASSERT_TRUE(s.WaitFor(
      "marquee: FT232H (FT232H/FT2232H adapter 1): USB write failed: usb bulk write failed "
      "(unplugged?)",
      20s))
      << s.Output();
  ASSERT_TRUE(s.WaitFor("ended 1", kWait)) << s.Output();
  EXPECT_EQ(s.SttySettings(), before);
  const std::string log = testsupport::ReadFile(Log());
  EXPECT_NE(log.find("unplugged"), std::string::npos) << log;
  EXPECT_NE(log.find("close", log.find("unplugged")), std::string::npos) << log;
  s.Type("\n");
  EXPECT_TRUE(WIFEXITED(s.WaitExit(kWait)));
}

}  // namespace
