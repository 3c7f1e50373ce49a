// SPDX-License-Identifier: MIT
// The simulator's observability from the real binaries under a
// pseudo-terminal: the LPTSIM_DUMP snapshot at every kind of end, the
// LPTSIM_TRACE waveform, the panel beside the menu, and the EEPROM file
// carrying TH from one run to the next.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/pty_session.h"
#include "tests/support/snapshot.h"
#include "tests/support/temp_dir.h"
#include "tests/support/utf8_locale.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Json;
using testsupport::PtySession;
using testsupport::ReadFile;
using testsupport::Violations;

constexpr auto kWait = 30s;  // generous: CI machines may be loaded

class SimObservability : public ::testing::Test {
 protected:
  PtySession::Options Options(const std::string& temp = "23.5") {
    PtySession::Options o;
    o.env = {"LPT_BACKEND=sim", "LPTSIM_TEMP=" + temp, "LPTSIM_EEPROM=" + eeprom_,
             "LPTSIM_DUMP=" + dump_, "LPTSIM_TRACE=" + trace_};
    o.rows = 30;
    o.cols = 100;
    return o;
  }
  // At the menu: TH set to 30 C (an EEPROM write), then the program quits.
  static void SetHighSetpointTo30AndQuit(PtySession& s) {
    ASSERT_TRUE(s.WaitFor("Choice: ", kWait));
    s.Type("1");
    ASSERT_TRUE(s.WaitFor("High setpoint", kWait));
    s.Type("30\n");
    ASSERT_TRUE(s.WaitFor("Choice: ", kWait));
    s.Type("0");
    ASSERT_TRUE(WIFEXITED(s.WaitExit(kWait)));
  }
  Json Dump() {
    std::string why;
    auto snapshot = testsupport::ReadSnapshot(dump_, &why);
    EXPECT_TRUE(snapshot) << why;
    return snapshot ? *snapshot : Json{};
  }
  testsupport::TempDir dir_;
  std::string eeprom_ = dir_.File("ds1620.eeprom");
  std::string dump_ = dir_.File("dump.json");
  std::string trace_ = dir_.File("pins.vcd");
};

// The panel's frame in box characters: the run is put in a UTF-8 locale.
TEST_F(SimObservability, ThermopanelRunLeavesSnapshotTraceAndShowsThePanel) {
  const std::optional<std::string> utf8 = testsupport::Utf8LocaleSetting();
  if (!utf8) GTEST_SKIP() << testsupport::kNoUtf8Locale;
  PtySession::Options o = Options();
  o.env.push_back(*utf8);
  PtySession s(testsupport::BinaryPath("thermopanel"), o);
  ASSERT_TRUE(s.WaitFor("Choice: ", kWait));
  // The first conversion ends 750 ms after the start command; the panel
  // shows it beside the menu.
  ASSERT_TRUE(s.WaitFor("DS1620 23.5", kWait)) << s.screen().Text();
  s.Pump(300ms);
  bool framed_beside = false;
  for (int r = 0; r < 10; ++r) {
    const std::string row = s.screen().Row(r);
    if (row.find("1. Set High Temperature point") == 0 && row.find("\u2502") != std::string::npos) {
      framed_beside = true;
    }
  }
  EXPECT_TRUE(framed_beside) << s.screen().Text();
  s.Type("0");
  const int status = s.WaitExit(kWait);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const Json d = Dump();
  EXPECT_GT(d["time_us"].number, 1000000);
  EXPECT_EQ(d["port"]["base"].number, 0x378);
  EXPECT_GT(d["port"]["writes"].number, 100);
  EXPECT_EQ(d["ds1620"]["temperature"].number, 47);
  EXPECT_TRUE(d["ds1620"]["converting"].boolean);
  EXPECT_GE(d["ds1620"]["transactions"].number, 5);
  EXPECT_TRUE(d["lcd"]["display"].boolean);
  EXPECT_TRUE(d["lcd"]["two_lines"].boolean);
  ASSERT_EQ(d["lcd"]["visible"].items.size(), 2u);
  EXPECT_EQ(d["lcd"]["visible"][0].text.size(), 16u);
  EXPECT_TRUE(d["violations"].items.empty()) << Violations(d);

  const std::string vcd = ReadFile(trace_);
  EXPECT_EQ(vcd.rfind("$date ", 0), 0u) << "dated first";
  EXPECT_NE(vcd.find("$timescale 1 us $end"), std::string::npos);
  // One-bit wires only by default (LPTSIM_TRACE_BUS=on adds the vector).
  EXPECT_NE(vcd.find("$var wire 1 % D0 $end"), std::string::npos);
  EXPECT_EQ(vcd.find("$var wire 8 "), std::string::npos);
  EXPECT_NE(vcd.find("$scope module lpt $end"), std::string::npos);
  EXPECT_NE(vcd.find("$var wire 1 # RST $end"), std::string::npos);
  EXPECT_NE(vcd.find("$enddefinitions $end"), std::string::npos);
  // /RST (wire #) rises for the transactions.
  EXPECT_NE(vcd.find("\n1#\n"), std::string::npos);
}

TEST_F(SimObservability, SnapshotIsWrittenWhenASignalEndsTheProgram) {
  PtySession s(testsupport::BinaryPath("marquee"), Options());
  ASSERT_TRUE(s.WaitFor("Choice: ", kWait));
  s.Type("2");  // scroll left
  s.Pump(500ms);
  s.SendSignal(SIGTERM);
  const int status = s.WaitExit(kWait);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  const Json d = Dump();
  EXPECT_GT(d["lcd"]["instructions"].number, 8);
  EXPECT_NE(d["lcd"]["shift"].number, 0);
  EXPECT_TRUE(d["violations"].items.empty()) << Violations(d);
  EXPECT_NE(ReadFile(trace_).find("$enddefinitions $end"), std::string::npos);
}

TEST_F(SimObservability, TripPointSetInOneRunIsThereInTheNext) {
  {
    PtySession s(testsupport::BinaryPath("thermopanel"), Options());
    ASSERT_NO_FATAL_FAILURE(SetHighSetpointTo30AndQuit(s));
    const Json d = Dump();
    EXPECT_EQ(d["ds1620"]["th"].number, 60);
    EXPECT_TRUE(d["violations"].items.empty()) << Violations(d);
  }
  std::remove(dump_.c_str());
  PtySession s(testsupport::BinaryPath("thermopanel"), Options());
  ASSERT_TRUE(s.WaitFor("Choice: ", kWait));
  s.Type("0");
  ASSERT_TRUE(WIFEXITED(s.WaitExit(kWait)));
  EXPECT_EQ(Dump()["ds1620"]["th"].number, 60);
}

TEST_F(SimObservability, BrokenEepromFileIsOneLineOnStandardError) {
  std::ofstream(eeprom_) << "lptdemo-ds1620-eeprom 1\nth 1\n";
  PtySession s(testsupport::BinaryPath("thermopanel"), Options());
  ASSERT_TRUE(s.WaitFor("thermopanel: DS1620 EEPROM file " + eeprom_ + ": ", kWait)) << s.Output();
  ASSERT_TRUE(s.WaitFor("Choice: ", kWait));
  s.Type("0");
  ASSERT_TRUE(WIFEXITED(s.WaitExit(kWait)));
  EXPECT_EQ(Dump()["ds1620"]["th"].number, 50);  // factory value
}

// A link planted in the EEPROM file's place, to a file of someone else's:
// the run reports it, writes TH all the same (the chip is volatile) and
// leaves the link and its target as they were.
TEST_F(SimObservability, APlantedEepromLinkLeavesItsTargetAlone) {
  const std::string victim = dir_.File("passwd");
  const std::string text = "root:x:0:0:root:/root:/bin/bash\n";
  std::ofstream(victim) << text;
  ASSERT_EQ(symlink(victim.c_str(), eeprom_.c_str()), 0);
  PtySession s(testsupport::BinaryPath("thermopanel"), Options());
  ASSERT_TRUE(s.WaitFor("thermopanel: DS1620 EEPROM file " + eeprom_ +
                            ": not a DS1620 EEPROM file of this simulator; factory values, the "
                            "file is left alone",
                        kWait))
      << s.Output();
  ASSERT_NO_FATAL_FAILURE(SetHighSetpointTo30AndQuit(s));
  EXPECT_EQ(Dump()["ds1620"]["th"].number, 60);
  EXPECT_EQ(ReadFile(victim), text);
  char target[256] = {};
  ASSERT_GT(readlink(eeprom_.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target), victim);
}

// LPTSIM_VIEW naming a terminal device: the panel goes there, full screen,
// and not onto the program's own terminal.
// 40 columns and 20 rows: neither beside the menu (80 columns) nor below it
// (rows 17 to 23) is there room; the terminal is told once, however often
// the panel would be redrawn.
TEST_F(SimObservability, TerminalTooSmallForThePanelIsToldOnce) {
  PtySession::Options o;
  o.env = {"LPT_BACKEND=sim", "LPTSIM_EEPROM=none", "LPTSIM_VIEW=auto"};
  o.rows = 20;
  o.cols = 40;
  PtySession s(testsupport::BinaryPath("thermopanel"), o);
  ASSERT_TRUE(s.WaitFor("Choice: ")) << s.Output();
  s.Type("3");  // a menu redraw: the panel is asked to draw again
  ASSERT_TRUE(s.WaitFor("Choice: ")) << s.Output();
  s.Pump(500ms);
  s.Type("0");
  const int status = s.WaitExit();
  ASSERT_TRUE(WIFEXITED(status)) << s.Output();
  const std::string told =
      "thermopanel: LPTSIM_VIEW: terminal of 40 columns and 20 rows too small for the simulated "
      "LCD; drawn once it is larger";
  const std::size_t first = s.Output().find(told);
  ASSERT_NE(first, std::string::npos) << s.Output();
  EXPECT_EQ(s.Output().find(told, first + 1), std::string::npos) << "told once: " << s.Output();
  EXPECT_EQ(s.Output().find("\0337"), std::string::npos) << "no panel drawn: " << s.Output();
}

// In a UTF-8 locale, for the frame's box characters.
TEST_F(SimObservability, PanelOnASecondTerminal) {
  const std::optional<std::string> utf8 = testsupport::Utf8LocaleSetting();
  if (!utf8) GTEST_SKIP() << testsupport::kNoUtf8Locale;
  int master = -1, slave = -1;
  char name[128] = {};
  winsize ws{};
  ws.ws_row = 12;
  ws.ws_col = 40;
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, &ws), 0);
  PtySession::Options o = Options();
  o.env.push_back(std::string("LPTSIM_VIEW=") + name);
  o.env.push_back(*utf8);
  PtySession s(testsupport::BinaryPath("thermopanel"), o);
  ASSERT_TRUE(s.WaitFor("Choice: ", kWait));
  testsupport::Screen second(12, 40);
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (!(second.Contains("DS1620 23.5") && second.Contains("TL=20.0")) &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 200) > 0) {
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) second.Feed(std::string(buf, static_cast<std::size_t>(n)));
    }
  }
  EXPECT_TRUE(second.Contains("DS1620 23.5")) << second.Text();
  EXPECT_EQ(second.Row(1).rfind("\u2502Temp", 0), 0u) << second.Text();
  s.Pump(200ms);
  EXPECT_FALSE(s.screen().Contains("DS1620")) << s.screen().Text();

  // Resized, as a multiplexer's window that rewraps its lines: the panel's
  // terminal is cleared (xterm's clear, TERM=xterm) and the panel drawn
  // whole again.
  ws.ws_col = 50;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
  std::string after;
  const auto again = std::chrono::steady_clock::now() + kWait;
  const auto redrawn = [&after] {
    const std::size_t at = after.find("\x1b[H\x1b[2J");
    return at != std::string::npos && after.find("TL=20.0", at) != std::string::npos;
  };
  while (!redrawn() && std::chrono::steady_clock::now() < again) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 200) > 0) {
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) after.append(buf, static_cast<std::size_t>(n));
    }
  }
  const std::size_t cleared = after.find("\x1b[H\x1b[2J");
  ASSERT_NE(cleared, std::string::npos) << "not cleared after the resize: " << after;
  EXPECT_NE(after.find("DS1620 23.5", cleared), std::string::npos) << after;
  EXPECT_NE(after.find("TL=20.0", cleared), std::string::npos) << after;
  s.Type("0");
  EXPECT_TRUE(WIFEXITED(s.WaitExit(kWait)));
  close(slave);
  close(master);
}

}  // namespace
