// SPDX-License-Identifier: MIT
// Both programs on the ftdi backend, through the fake libftdi that decodes
// the MPSSE command stream onto the simulated add-on: the same keys as on the
// sim backend leave the LCD and the DS1620 in the same state, with no
// protocol violation; the adapter is opened once, put in MPSSE mode, its
// lines start at the rest state, and every pin is released and the adapter
// closed at the end, whether the program quits or a signal ends it; an
// adapter unplugged under a running program ends it with one line, status 1
// and the terminal given back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/backend_comparison.h"
#include "tests/e2e/ftdi_fake_support.h"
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

class FtdiSession : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()) << "no scratch directory"; }
  std::string Log() const { return dir_.File("ftdi.log"); }

  std::optional<Json> Run(const char* program, bool on_ftdi, const Session& session, int* status) {
    const std::string dump = dir_.File(on_ftdi ? "ftdi.json" : "sim.json");
    PtySession::Options o;
    o.env = on_ftdi ? ftdi_e2e::kFake.Environment(Log())
                    : std::vector<std::string>{"LPT_BACKEND=sim", "LPTSIM_VIEW=none",
                                               "LPTSIM_EEPROM=none"};
    o.env.push_back("LPTSIM_TEMP=23.5");
    o.env.push_back("LPTSIM_DUMP=" + dump);
    PtySession s(testsupport::BinaryPath(program), o);
    *status = session(s);
    std::string why;
    std::optional<Json> snapshot = testsupport::ReadSnapshot(dump, &why);
    EXPECT_TRUE(snapshot) << program << (on_ftdi ? " on ftdi: " : " on sim: ") << why;
    return snapshot;
  }

  // The same session on both backends: the same end, the same state, no
  // violation on either, and the adapter's whole life in the fake's log.
  std::optional<Json> CompareBackends(const char* program, const Session& session) {
    int sim_status = -1, ftdi_status = -1;
    const std::optional<Json> sim = Run(program, false, session, &sim_status);
    const std::optional<Json> ftdi = Run(program, true, session, &ftdi_status);
    if (!sim || !ftdi) return std::nullopt;
    EXPECT_EQ(ftdi_status, sim_status);
    EXPECT_TRUE((*sim)["violations"].items.empty()) << testsupport::Violations(*sim);
    EXPECT_TRUE((*ftdi)["violations"].items.empty()) << testsupport::Violations(*ftdi);
    e2e::ExpectSameState(*sim, *ftdi);
    ExpectAdapterLifecycle();
    return ftdi;
  }

  // Opened once, the serial driver detached until the channel is released,
  // reset into MPSSE mode; the first command puts ADBUS at the rest state
  // (D0-D7 outputs at 0); at the end E let go first, then the other control
  // lines, then the data lines, the serial driver attached again, then
  // closed.
  void ExpectAdapterLifecycle() {
    const std::string log = testsupport::ReadFile(Log());
    const std::string in_order[] = {"ftdi_sio detached until the channel is released",
                                    "open 232H #0 channel A = ok",
                                    "reset",
                                    "bitmode reset",
                                    "bitmode MPSSE",
                                    "first set low 0x00/0xFF",
                                    "let go E\n",
                                    "let go CLK\n",
                                    "let go D0\n",
                                    "let go D7\n",
                                    "every pin an input",
                                    "ftdi_sio attached again",
                                    "close"};
    std::size_t at = 0;
    for (const std::string& line : in_order) {
      const auto found = log.find(line, at);
      ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\nlog:\n"
                                          << log;
      at = found;
    }
    EXPECT_EQ(log.find("open", log.find("open") + 1), std::string::npos)
        << "one open for the whole run:\n"
        << log;
  }

  testsupport::TempDir dir_{"ftdi_e2e"};
};

TEST_F(FtdiSession, ThermopanelSetpointsAndScaleAsOnTheSimBackendUntilASignal) {
  const std::optional<Json> ftdi = CompareBackends("thermopanel", [](PtySession& s) {
    EXPECT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
    s.Pump(1500ms);  // the first conversion and monitoring passes
    Setpoint(s, "1", "High setpoint (in degrees C) ", "29");
    Setpoint(s, "2", "Low setpoint (in degrees C) ", "17.5");
    s.Type("4");
    EXPECT_TRUE(s.WaitFor(kChoice, kWait));
    s.Pump(1500ms);
    s.SendSignal(SIGTERM);
    return s.WaitExit(kWait);
  });
  ASSERT_TRUE(ftdi);
  // Read back bit by bit through DQ, in Fahrenheit: 23.5 C is 74.3 F, 29 C
  // 84.2 F, 17.5 C 63.5 F.
  const std::vector<std::string> lcd = testsupport::VisibleLines(*ftdi);
  ASSERT_EQ(lcd.size(), 2u);
  EXPECT_EQ(lcd[0].substr(0, 15), "Temp    TH=84.2");
  EXPECT_EQ(lcd[1].substr(0, 15), "74.3    TL=63.5");
}

TEST_F(FtdiSession, ThermopanelQuitsAsOnTheSimBackend) {
  CompareBackends("thermopanel", [](PtySession& s) {
    EXPECT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
    Setpoint(s, "2", "Low setpoint (in degrees C) ", "15");
    s.Type("0");
    return s.WaitExit(kWait);
  });
}

TEST_F(FtdiSession, MarqueeTextScrollAndStopAsOnTheSimBackend) {
  CompareBackends("marquee", [](PtySession& s) {
    EXPECT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
    s.Type("1");
    EXPECT_TRUE(s.WaitFor("---------|---------|---------|---------|", kWait)) << s.Output();
    s.Type("on a USB adapter\r");
    EXPECT_TRUE(s.WaitFor(kChoice, kWait));
    s.Type("3");  // scroll right, then stop: the text stands still
    EXPECT_TRUE(s.WaitFor(kChoice, kWait));
    s.Pump(700ms);
    s.Type("4");
    EXPECT_TRUE(s.WaitFor(kChoice, kWait));
    s.Pump(300ms);
    s.Type("0");
    return s.WaitExit(kWait);
  });
}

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
