// SPDX-License-Identifier: MIT
// The modes without the menu on the real ppdev code path, the kernel's
// driver faked over the simulated add-on: the port opened, claimed and given
// back however the mode ends (after its one reading, its writes, its text,
// or the SIGTERM that stops --monitor), with the chip read bit by bit
// through the status register.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/ppdev_fake_support.h"
#include "tests/support/json_value.h"
#include "tests/support/pipe_session.h"
#include "tests/support/prometheus_text.h"
#include "tests/support/pty_session.h"
#include "tests/support/snapshot.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Json;

// Runs thermopanel and marquee through pipes with the environment built by Options, then judges
// each run by its output, the simulator's snapshot and the fake's call log. Run serves the modes
// that end by themselves and leaves their output in out_ and err_; the monitor test holds its own
// PipeSession because it must act while the program is running. Snapshot, log and EEPROM file live
// in the fixture's scratch directory, so two runs within one test share them, while each test
// starts with none.
class PpdevServiceModes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()) << "no scratch directory"; }
  std::string Dump() const { return dir_.File("dump.json"); }
  std::string Log() const { return dir_.File("ppdev.log"); }
  std::string Eeprom() const { return dir_.File("ds1620.eeprom"); }

  testsupport::PipeSession::Options Options(const std::vector<std::string>& args) const {
    testsupport::PipeSession::Options o;
    o.args = args;
    o.env = ppdev_e2e::kFake.Environment(Log());
    // The entry is replaced in place so that the variable does not appear twice. The match is on
    // the whole string: if the fake's environment spelled it differently, the loop would change
    // nothing.
    for (std::string& e : o.env) {
      if (e == "LPTSIM_EEPROM=none") e = "LPTSIM_EEPROM=" + Eeprom();  // a chip that keeps TH, TL
    }
    o.env.push_back("LPTSIM_DUMP=" + Dump());
    // The monitor test looks for exactly this string to swap in a file, so the two must change
    // together.
    o.env.push_back("LPTSIM_TEMP=23.5");
    return o;
  }

  // Runs to the end with standard input closed; the exit status, -1 when it
  // did not exit normally.
  int Run(const std::string& program, const std::vector<std::string>& args) {
    testsupport::PipeSession p(testsupport::BinaryPath(program), Options(args));
    p.CloseInput();
    const int ws = p.WaitExit(60s);
    out_ = p.Output();
    err_ = p.Errors();
    // -1 from WaitExit is not a wait status and is ruled out before the macros decode it. Death by
    // a signal gives -1 too, which no exit status can equal.
    return ws != -1 && WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  }

  // A failed read is recorded without ending the test, so callers assert on the result before they
  // dereference it.
  std::optional<Json> Snapshot() {
    std::string why;
    std::optional<Json> s = testsupport::ReadSnapshot(Dump(), &why);
    EXPECT_TRUE(s) << why;
    return s;
  }

  testsupport::TempDir dir_{"ppdev_modes"};
  std::string out_, err_;
};

TEST_F(PpdevServiceModes, SetThenReadJson) {
  ASSERT_EQ(Run("thermopanel", {"--set-th=30", "--set-tl=-10.7", "--read", "--json"}), 0) << err_;
  EXPECT_EQ(err_, "");
  const std::optional<Json> json = testsupport::JsonReader::Parse(out_);
  ASSERT_TRUE(json) << out_;
  EXPECT_EQ((*json)["temperature"].numeral, "23.5");
  EXPECT_EQ((*json)["th"].numeral, "30.0");
  EXPECT_EQ((*json)["tl"].numeral, "-10.5");
  // The file counts in half degrees: 30 is stored as 60, and -10.7, which is -21.4 halves, as -21,
  // hence the -10.5 read back above.
  const std::string file = testsupport::ReadFile(Eeprom());
  EXPECT_NE(file.find("\nth 60\ntl -21\n"), std::string::npos) << file;
  const std::optional<Json> s = Snapshot();
  ASSERT_TRUE(s);
  EXPECT_EQ((*s)["lcd"]["instructions"].number, 0);  // the LCD is not touched
  ppdev_e2e::ExpectPpdevLifecycle(Log(), Dump());
}

TEST_F(PpdevServiceModes, ReadInEachFormat) {
  ASSERT_EQ(Run("thermopanel", {"--read"}), 0) << err_;
  EXPECT_EQ(out_, "23.5\n");
  ppdev_e2e::ExpectPpdevLifecycle(Log(), Dump());
  std::filesystem::remove(Log());  // the fake appends: one run's calls at a time
  ASSERT_EQ(Run("thermopanel", {"--read", "--prometheus", "/1"}), 0) << err_;
  std::string why;
  const auto metrics = testsupport::ParsePrometheusText(out_, &why);
  ASSERT_TRUE(metrics) << why << "\n" << out_;
  EXPECT_EQ(metrics->at("ds1620_temperature_celsius").value, "23.5");
  // No setpoint was written in this test, so these are the simulated chip's own; 23.5 lies between
  // them and both alarms stay 0.
  EXPECT_EQ(metrics->at("ds1620_trip_high_celsius").value, "25.0");
  EXPECT_EQ(metrics->at("ds1620_trip_low_celsius").value, "20.0");
  EXPECT_EQ(metrics->at("ds1620_alarm_high").value, "0");
  EXPECT_EQ(metrics->at("ds1620_alarm_low").value, "0");
  ppdev_e2e::ExpectPpdevLifecycle(Log(), Dump());
}

TEST_F(PpdevServiceModes, MonitorFollowsTheTemperatureAndReleasesThePortOnSigterm) {
  const std::string celsius = dir_.File("celsius");
  ASSERT_TRUE(testsupport::WriteFileWhole(celsius, "23.5\n"));
  const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  testsupport::PipeSession::Options o = Options({"/1", "--monitor"});
  for (std::string& e : o.env) {
    if (e == "LPTSIM_TEMP=23.5") e = "LPTSIM_TEMP=file:" + celsius;
  }
  o.input = null;
  testsupport::PipeSession p(testsupport::BinaryPath("thermopanel"), o);
  close(null);
  // The first reading must be seen before the file changes, or the 23.5 line might never be
  // printed.
  ASSERT_TRUE(p.WaitFor(" temperature=23.5 th=25.0 tl=20.0\n", 30s)) << p.Output() << p.Errors();
  ASSERT_TRUE(testsupport::WriteFileWhole(celsius, "27\n"));
  ASSERT_TRUE(p.WaitFor(" temperature=27.0 th=25.0 tl=20.0\n", 30s)) << p.Output() << p.Errors();
  p.SendSignal(SIGTERM);
  const int ws = p.WaitExit(30s);
  ASSERT_TRUE(WIFEXITED(ws)) << ws;
  EXPECT_EQ(WEXITSTATUS(ws), 0);
  const std::optional<Json> s = Snapshot();
  ASSERT_TRUE(s);
  const std::vector<std::string> lcd = testsupport::VisibleLines(*s);
  ASSERT_EQ(lcd.size(), 2u);
  EXPECT_EQ(lcd[0], "Temp    TH=25.0 ");
  // After the stop, dashes stand in place of the last reading, 27.0, while TH and TL remain.
  EXPECT_EQ(lcd[1], "----    TL=20.0 ");
  // One line for 23.5 and one for 27.0: neither a pass with an unchanged reading nor the stop may
  // add another.
  EXPECT_EQ(std::count(p.Output().begin(), p.Output().end(), '\n'), 2) << p.Output();
  ppdev_e2e::ExpectPpdevLifecycle(Log(), Dump());
}

TEST_F(PpdevServiceModes, MarqueeTextStays) {
  ASSERT_EQ(Run("marquee", {"--text=On ppdev"}), 0) << err_;
  const std::optional<Json> s = Snapshot();
  ASSERT_TRUE(s);
  EXPECT_EQ(testsupport::VisibleLines(*s)[0], "On ppdev        ");
  ppdev_e2e::ExpectPpdevLifecycle(Log(), Dump());
}

}  // namespace
