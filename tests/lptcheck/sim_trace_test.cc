// SPDX-License-Identifier: MIT
// lptcheck on the waveforms the real programs leave on the simulated board
// (LPT_BACKEND=sim LPTSIM_TRACE=...): no rule broken, the transactions and
// texts the programs sent, and the LCD the simulator's snapshot shows. The
// same waveforms rewritten by sigrok-cli, with an analyser's channel names
// and another timescale, read through a map, decode to the same.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/lptcheck/lptcheck_run.h"
#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"
#include "tests/support/snapshot.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Json;
using testsupport::PipeSession;
using testsupport::PtySession;

using lptcheck_test::FindOnPath;
using lptcheck_test::kWait;
using lptcheck_test::Lptcheck;
using lptcheck_test::Of;
using lptcheck_test::RunLptcheck;
using lptcheck_test::Text;

const std::string kSigrokMap = "E=D8,RS_DQ=D9,RST=D10,CLK=D11";

// The run's decode against the snapshot the simulator left: no violation,
// and the LCD's counts and lines as the board had them.
void ExpectMatchesSnapshot(const Lptcheck& r, const Json& snapshot) {
  EXPECT_EQ(r.status, 0) << r.errors;
  for (const Json* v : Of(r, "violation")) ADD_FAILURE() << "violation: " << Text((*v)["rule"]);
  const auto summaries = Of(r, "summary");
  ASSERT_EQ(summaries.size(), 1u);
  const Json& s = *summaries[0];
  EXPECT_EQ(s["violations"].number, 0);
  ASSERT_EQ(s["lcd"].items.size(), 2u);
  const std::vector<std::string> visible = testsupport::VisibleLines(snapshot);
  ASSERT_EQ(visible.size(), 2u);
  EXPECT_EQ(Text(s["lcd"][0]), visible[0]);
  EXPECT_EQ(Text(s["lcd"][1]), visible[1]);
  EXPECT_EQ(s["instructions"].number, snapshot["lcd"]["instructions"].number);
  EXPECT_EQ(s["characters"].number, snapshot["lcd"]["characters"].number);
  EXPECT_EQ(s["transactions"].number, snapshot["ds1620"]["transactions"].number);
}

// The waveform as an analyser at 10 MHz with fx2lafw's channel names would
// have it: the times in 100 ns (each multiplied by 10), one time more at
// the end (an analyser records past the last edge, and sigrok-cli writes a
// sample only once the next one is known), then through sigrok-cli, which
// renames E, RS_DQ, RST and CLK to D8-D11 and writes its own header and
// one line per time.
bool SigrokCopy(const std::string& sigrok, const std::string& in, const std::string& out,
                const std::string& scratch) {
  std::ifstream src(in);
  std::ofstream dst(scratch);
  std::string line, last_time = "0";
  while (std::getline(src, line)) {
    // libsigrok 0.5 stops reading at a vector: the copy leaves out the D
    // vector, as LPTSIM_TRACE_BUS=off writes the file.
    if (line.rfind("$var wire 8 ", 0) == 0 || (line.rfind("b", 0) == 0 && line.ends_with(" -"))) {
      continue;
    }
    if (line == "$timescale 1 us $end") line = "$timescale 100 ns $end";
    if (!line.empty() && line[0] == '#') {
      last_time = line.substr(1) + "0";
      line = "#" + last_time;
    }
    dst << line << "\n";
  }
  dst << "#" << std::stoull(last_time) + 10 << "\n";
  dst.close();
  PipeSession::Options o;
  o.args = {"-I", "vcd", "-i", scratch, "-C", kSigrokMap + ",D0,D1,D2,D3,D4,D5,D6,D7",
            "-O", "vcd", "-o", out};
  PipeSession p(sigrok, o);
  p.CloseInput();
  const int status = p.WaitExit(kWait);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << p.Errors();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every line but the rules not checked and their count (which depend on
// the resolution: the copy's DQ changes in the sample its CLK falls in)
// and the summary's time (the copy runs 1 us longer).
std::vector<std::string> Comparable(const Lptcheck& r) {
  std::vector<std::string> out;
  static const std::regex kTime(
      "^\\{\"t_ps\": [0-9]+, \"time\": \"[0-9.]+\", \"event\": \"summary\"");
  static const std::regex kNotChecked("\"not_checked\": [0-9]+");
  for (const std::string& line : r.lines) {
    if (line.find("\"event\": \"not_checked\"") != std::string::npos) continue;
    out.push_back(std::regex_replace(std::regex_replace(line, kTime, "{\"event\": \"summary\""),
                                     kNotChecked, "\"not_checked\": N"));
  }
  return out;
}

class LptcheckOnSimTraces : public ::testing::Test {
 protected:
  PtySession::Options Options() const {
    PtySession::Options o;
    o.env = {"LPT_BACKEND=sim", "LPTSIM_TEMP=23.5", "LPTSIM_EEPROM=" + dir_.File("eeprom"),
             "LPTSIM_DUMP=" + dump_, "LPTSIM_TRACE=" + trace_};
    return o;
  }
  // Both programs quit with "0" and status 0.
  static void Quit(PtySession& s) {
    s.Type("0");
    const int status = s.WaitExit(kWait);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  // lptcheck --json on the run's trace, checked against its snapshot.
  Lptcheck CheckTrace() const {
    std::string why;
    const auto snapshot = testsupport::ReadSnapshot(dump_, &why);
    EXPECT_TRUE(snapshot) << why;
    const Lptcheck r = RunLptcheck({"--json", trace_});
    if (snapshot) ExpectMatchesSnapshot(r, *snapshot);
    return r;
  }
  // The decode of the trace and of its sigrok-cli copy agree.
  void ExpectSigrokCopyDecodesTheSame(const Lptcheck& original) {
    const std::string sigrok = FindOnPath("sigrok-cli");
    if (sigrok.empty()) GTEST_SKIP() << "sigrok-cli is not installed (apt-get install sigrok-cli)";
    const std::string copy = dir_.File("sigrok.vcd");
    ASSERT_TRUE(SigrokCopy(sigrok, trace_, copy, dir_.File("scaled.vcd")));
    const std::string vcd = testsupport::ReadFile(copy);
    ASSERT_NE(vcd.find("$var wire 1 ! D8 $end"), std::string::npos) << vcd.substr(0, 600);
    ASSERT_NE(vcd.find("$timescale 100 ns $end"), std::string::npos) << vcd.substr(0, 600);
    const Lptcheck converted = RunLptcheck({"--json", "--map", kSigrokMap, copy});
    EXPECT_EQ(converted.status, 0) << converted.errors;
    EXPECT_EQ(Comparable(converted), Comparable(original));
  }

  testsupport::TempDir dir_{"lptcheck_e2e"};
  std::string dump_ = dir_.File("dump.json");
  std::string trace_ = dir_.File("pins.vcd");
};

TEST_F(LptcheckOnSimTraces, ThermopanelSettingTheHighPointAndReading) {
  {
    PtySession s(testsupport::BinaryPath("thermopanel"), Options());
    ASSERT_TRUE(s.WaitFor("Choice: ", kWait));
    s.Type("1");
    ASSERT_TRUE(s.WaitFor("High setpoint", kWait)) << s.screen().Text();
    s.Type("30\n");
    ASSERT_TRUE(s.WaitFor("Choice: ", kWait));
    ASSERT_TRUE(s.WaitFor("DS1620 23.5", kWait)) << s.screen().Text();
    s.Pump(1500ms);
    ASSERT_NO_FATAL_FAILURE(Quit(s));
  }
  const Lptcheck r = CheckTrace();

  int th_written = 0, reads = 0;
  for (const Json* t : Of(r, "transaction")) {
    const std::string name = Text((*t)["name"]);
    if (name == "write TH") {
      ++th_written;
      EXPECT_EQ((*t)["value"].number, 60) << "30.0 C in half degrees";
      EXPECT_EQ(Text((*t)["celsius"]), "30.0");
    }
    if (name == "read temperature") {
      ++reads;
      EXPECT_EQ((*t)["value"].number, 47);
      EXPECT_EQ(Text((*t)["hex"]), "0x02F");
    }
  }
  EXPECT_EQ(th_written, 1);
  EXPECT_GE(reads, 1);
  ExpectSigrokCopyDecodesTheSame(r);
}

TEST_F(LptcheckOnSimTraces, MarqueeWritingATypedText) {
  const std::string text = "Hello, marquee!";
  {
    PtySession s(testsupport::BinaryPath("marquee"), Options());
    ASSERT_TRUE(s.WaitFor("Choice: ", kWait));
    s.Type("1");
    ASSERT_TRUE(s.WaitFor("|---------|", kWait));
    s.Type(text + "\r");
    ASSERT_TRUE(s.WaitFor("Choice: ", kWait));
    s.Type("2");
    ASSERT_TRUE(s.WaitFor("Choice: ", kWait));
    s.Pump(800ms);
    ASSERT_NO_FATAL_FAILURE(Quit(s));
  }
  const Lptcheck r = CheckTrace();
  bool sent = false;
  for (const Json* t : Of(r, "text")) sent |= Text((*t)["text"]).find(text) != std::string::npos;
  EXPECT_TRUE(sent) << "the typed text is written to the LCD in one run of data writes";
  EXPECT_FALSE(Of(r, "instruction").empty());
  ExpectSigrokCopyDecodesTheSame(r);
}

// The text output's lines, the exit status of a broken rule, and a file
// that cannot be read or is malformed: one line naming it on standard error.
TEST_F(LptcheckOnSimTraces, ExitStatusAndErrorLines) {
  const std::string bad = dir_.File("bad.vcd");
  std::ofstream(bad) << "$timescale 1 us $end\n$var wire 1 ! E $end\n$enddefinitions $end\n";
  Lptcheck r = RunLptcheck({bad});
  EXPECT_EQ(r.status, 2);
  // Once "no signal for RS_DQ": E alone makes no capture of either device.
  EXPECT_EQ(r.errors, "lptcheck: " + bad +
                          ": no signal for RS, D0-D7 (an LCD capture needs E, RS and D0-D7 or "
                          "D4-D7, a DS1620 capture DQ, CLK and RST); name it with --map\n");
  r = RunLptcheck({"--columns", "17", bad});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors,
            "lptcheck: --columns 17: the LCD has 8, 16, 20, 24 or 40 columns (lptcheck --help for "
            "the usage)\n");
  r = RunLptcheck({dir_.File("missing.vcd")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors, "lptcheck: " + dir_.File("missing.vcd") + ": No such file or directory\n");

  const std::string broken = dir_.File("broken.vcd");
  std::ofstream(broken) << "$timescale 1 ns $end\n$var wire 1 ! E $end\n$var wire 1 \" RS_DQ $end\n"
                           "$var wire 1 # RST $end\n$var wire 1 $ CLK $end\n"
                           "$var wire 8 % D [7:0] $end\n$enddefinitions $end\n"
                           "#0 0! 0\" 0# 1$ b1100 %\n#1000 1!\n#1200 0!\n#5000\n";
  r = RunLptcheck({"--quiet", broken});
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[0], "0.000001200 s  VIOLATION lcd: E pulse of 200 ns, shorter than 450 ns");
  EXPECT_EQ(r.lines[1].rfind("summary: 0.000005000 s captured; 1 LCD instructions", 0), 0u);
}

}  // namespace
