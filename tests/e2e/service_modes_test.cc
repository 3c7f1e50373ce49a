// SPDX-License-Identifier: MIT
// The modes that run without the menu, from the real binaries on the
// simulated add-on, as a service manager, a script or cron runs them: no
// terminal (a session of their own), standard input at its end, stopped by
// a signal. thermopanel --monitor follows the sensed temperature (a file the
// test rewrites) and ends on SIGTERM, SIGINT or SIGHUP with the LCD as key 0
// leaves it; --read prints each format, read back by its own grammar;
// --set-th/--set-tl land in the EEPROM file; marquee --text stays on the LCD
// and --scroll steps at its rate. Near misses of the option names stay
// "Parameter error", a wrong value is one line and status 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/json_value.h"
#include "tests/support/pipe_session.h"
#include "tests/support/prometheus_text.h"
#include "tests/support/pty_session.h"
#include "tests/support/snapshot.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using testsupport::Json;

constexpr const char kSetsid[] = "/usr/bin/setsid";  // util-linux: a session, no terminal

using testsupport::Finished;

class ServiceModes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()) << "no scratch directory"; }

  std::string Dump() const { return dir_.File("dump.json"); }
  std::string Eeprom() const { return dir_.File("ds1620.eeprom"); }
  std::string TempFile() const { return dir_.File("celsius"); }

  // The simulated add-on with its chip's EEPROM in the scratch folder, the
  // snapshot at the end, and `more`.
  std::vector<std::string> Env(const std::vector<std::string>& more = {}) const {
    std::vector<std::string> env = {"LPT_BACKEND=sim", "LPTSIM_VIEW=none",
                                    "LPTSIM_EEPROM=" + Eeprom(), "LPTSIM_DUMP=" + Dump()};
    env.insert(env.end(), more.begin(), more.end());
    return env;
  }

  // What the simulated DS1620 senses, replaced whole (the simulator reads the
  // file at each conversion and must never see half a number).
  void Sense(const std::string& celsius) {
    ASSERT_TRUE(testsupport::WriteFileWhole(TempFile(), celsius + "\n"));
  }

  Finished Run(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env) {
    testsupport::PipeSession::Options o;
    o.args = args;
    o.env = env;
    return testsupport::RunToEnd(testsupport::BinaryPath(program), o, 60s);
  }

  // A program in a session of its own (no controlling terminal), standard
  // input on /dev/null, standard output and error on pipes.
  std::unique_ptr<testsupport::PipeSession> StartDetached(const std::string& program,
                                                          const std::vector<std::string>& args,
                                                          const std::vector<std::string>& env) {
    testsupport::PipeSession::Options o;
    o.args = {testsupport::BinaryPath(program)};
    o.args.insert(o.args.end(), args.begin(), args.end());
    o.env = env;
    null_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
    o.input = null_;
    auto p = std::make_unique<testsupport::PipeSession>(kSetsid, o);
    close(null_);
    return p;
  }

  std::optional<Json> Snapshot() {
    std::string why;
    std::optional<Json> s = testsupport::ReadSnapshot(Dump(), &why);
    EXPECT_TRUE(s) << why;
    return s;
  }

  testsupport::TempDir dir_{"service_modes"};
  int null_ = -1;
};

// One line of --monitor, read back.
struct MonitorLine {
  std::time_t when;
  std::string temperature, th, tl;
};

// Every line of `out` in the one documented format, or a failure naming the
// line that is not.
std::vector<MonitorLine> ParseMonitorLines(const std::string& out) {
  static const std::regex line(
      R"((\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)Z temperature=(-?\d+\.\d) th=(-?\d+\.\d) tl=(-?\d+\.\d))");
  std::vector<MonitorLine> lines;
  EXPECT_TRUE(out.empty() || out.back() == '\n') << "an unfinished line: " << out;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    const std::string text = out.substr(at, end - at);
    at = end == std::string::npos ? out.size() : end + 1;
    std::smatch m;
    if (!std::regex_match(text, m, line)) {
      ADD_FAILURE() << "not a monitor line: \"" << text << "\"";
      continue;
    }
    std::tm utc{};
    utc.tm_year = std::stoi(m[1]) - 1900;
    utc.tm_mon = std::stoi(m[2]) - 1;
    utc.tm_mday = std::stoi(m[3]);
    utc.tm_hour = std::stoi(m[4]);
    utc.tm_min = std::stoi(m[5]);
    utc.tm_sec = std::stoi(m[6]);
    lines.push_back({timegm(&utc), m[7], m[8], m[9]});
  }
  return lines;
}

TEST_F(ServiceModes, MonitorFollowsTheTemperatureWithoutATerminalAndEndsOnSigterm) {
  if (access(kSetsid, X_OK) != 0) GTEST_SKIP() << kSetsid << " missing (util-linux)";
  Sense("21");
  const std::time_t start = std::time(nullptr);
  auto p = StartDetached("thermopanel", {"--monitor"},
                         Env({"LPTSIM_EEPROM=none", "LPTSIM_TEMP=file:" + TempFile()}));
  // Each value is seen at the next conversion (750 ms) and the pass after it.
  const char* temperatures[] = {"21.0", "23.5", "-0.5", "100.0"};
  for (const char* t : temperatures) {
    if (t != temperatures[0]) Sense(t);
    ASSERT_TRUE(p->WaitFor(std::string(" temperature=") + t + " ", 20s))
        << "no line for " << t << ":\n"
        << p->Output() << p->Errors();
  }
  p->SendSignal(SIGTERM);
  const int ws = p->WaitExit(30s);
  const std::time_t end = std::time(nullptr);
  ASSERT_TRUE(WIFEXITED(ws)) << ws;
  EXPECT_EQ(WEXITSTATUS(ws), 0);
  EXPECT_EQ(p->Errors(), "");

  // One line at the start and one per change, in the order of the changes.
  const std::vector<MonitorLine> lines = ParseMonitorLines(p->Output());
  ASSERT_EQ(lines.size(), 4u) << p->Output();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].temperature, temperatures[i]);
    EXPECT_EQ(lines[i].th, "25.0");  // the chip's factory TH and TL
    EXPECT_EQ(lines[i].tl, "20.0");
    EXPECT_GE(lines[i].when, start - 1);
    EXPECT_LE(lines[i].when, end + 1);
    if (i > 0) {
      EXPECT_GE(lines[i].when, lines[i - 1].when);
    }
  }

  // The LCD as the menu's key 0 leaves it: line 1 kept, "---- " over the
  // start of line 2 (the 5-character 100.0 put "TL=" at column 9).
  const std::optional<Json> s = Snapshot();
  ASSERT_TRUE(s);
  const std::vector<std::string> lcd = testsupport::VisibleLines(*s);
  ASSERT_EQ(lcd.size(), 2u);
  EXPECT_EQ(lcd[0], "Temp    TH=25.0 ");
  EXPECT_EQ(lcd[1], "----    TL=20.0 ");
  EXPECT_EQ(testsupport::Violations(*s), "");
}

TEST_F(ServiceModes, MonitorStopsOnEachStopSignalInTheScaleAsked) {
  if (access(kSetsid, X_OK) != 0) GTEST_SKIP() << kSetsid << " missing (util-linux)";
  struct Case {
    int signal;
    const char* scale;
    const char* line;  // after the time
    const char* lcd1;
  };
  const Case cases[] = {
      {SIGINT, "--scale=F", "temperature=74.3 th=77.0 tl=68.0", "Temp    TH=77.0 "},
      {SIGHUP, "--scale=C", "temperature=23.5 th=25.0 tl=20.0", "Temp    TH=25.0 "},
      {SIGTERM, "--scale=F", "temperature=74.3 th=77.0 tl=68.0", "Temp    TH=77.0 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    auto p = StartDetached("thermopanel", {"/1", c.scale, "--monitor"},
                           Env({"LPTSIM_EEPROM=none", "LPTSIM_TEMP=23.5"}));
    ASSERT_TRUE(p->WaitFor("\n", 20s)) << p->Errors();
    std::this_thread::sleep_for(500ms);  // a few more passes
    p->SendSignal(c.signal);
    const int ws = p->WaitExit(30s);
    ASSERT_TRUE(WIFEXITED(ws)) << ws;
    EXPECT_EQ(WEXITSTATUS(ws), 0);
    const std::vector<MonitorLine> lines = ParseMonitorLines(p->Output());
    ASSERT_EQ(lines.size(), 1u) << p->Output();  // nothing changed after the first
    EXPECT_EQ("temperature=" + lines[0].temperature + " th=" + lines[0].th + " tl=" + lines[0].tl,
              c.line);
    const std::optional<Json> s = Snapshot();
    ASSERT_TRUE(s);
    const std::vector<std::string> lcd = testsupport::VisibleLines(*s);
    ASSERT_EQ(lcd.size(), 2u);
    EXPECT_EQ(lcd[0], c.lcd1);
    EXPECT_EQ(lcd[1].substr(0, 8), "----    ");
    EXPECT_EQ(testsupport::Violations(*s), "");
  }
}

// Standard output that cannot be written: one line on standard error, and
// the monitoring goes on (the LCD follows the temperature) until SIGTERM.
TEST_F(ServiceModes, MonitorGoesOnWhenStandardOutputFails) {
  struct Case {
    const char* what;
    const char* error;
  };
  const Case cases[] = {{"a pipe nobody reads", "Broken pipe"},
                        {"/dev/full", "No space left on device"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sense("21");
    int out = -1;
    if (std::string(c.what) == "/dev/full") {
      out = open("/dev/full", O_WRONLY | O_CLOEXEC);
    } else {
      int fds[2];
      ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
      close(fds[0]);
      out = fds[1];
    }
    ASSERT_GE(out, 0);
    const std::string err_path = dir_.File("stderr");
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    std::vector<std::string> env_store = Env({"LPTSIM_TEMP=file:" + TempFile()});
    std::vector<char*> envp;  // the test's settings first: the first of a name counts
    for (auto& e : env_store) envp.push_back(e.data());
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    const std::string bin = testsupport::BinaryPath("thermopanel");
    char* argv[] = {const_cast<char*>(bin.c_str()), const_cast<char*>("--monitor"), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in);
    close(out);
    close(err);

    std::this_thread::sleep_for(2500ms);  // the first line, refused
    Sense("30.5");
    std::this_thread::sleep_for(2500ms);  // another line refused, the LCD updated
    int ws = 0;
    ASSERT_EQ(waitpid(pid, &ws, WNOHANG), 0) << "it ended: " << ws;
    kill(pid, SIGTERM);
    ASSERT_EQ(waitpid(pid, &ws, 0), pid);
    ASSERT_TRUE(WIFEXITED(ws)) << ws;
    EXPECT_EQ(WEXITSTATUS(ws), 0);
    EXPECT_EQ(testsupport::ReadFile(err_path), std::string("thermopanel: standard output: ") +
                                                   c.error + "; the monitoring goes on\n");
    const std::optional<Json> s = Snapshot();
    ASSERT_TRUE(s);
    EXPECT_EQ(testsupport::VisibleLines(*s)[1].substr(0, 8), "----    ");
    EXPECT_EQ((*s)["ds1620"]["temperature"].number, 61);  // 30.5 C was read
    EXPECT_EQ(testsupport::Violations(*s), "");
  }
}

TEST_F(ServiceModes, ReadPrintsEachFormatAndLeavesTheLcdAlone) {
  struct Case {
    const char* sensed;
    const char* bare;  // --read
    const char* json;  // --read --json --scale=F: the temperature
    const char *alarm_high, *alarm_low;
    bool thf, tlf;
  };
  // TH 25.0 and TL 20.0 (factory): 30 C sets THF, -12 C sets TLF.
  const Case cases[] = {
      {"23.5", "23.5\n", "74.3", "0", "0", false, false},
      {"30", "30.0\n", "86.0", "1", "0", true, false},
      {"-12", "-12.0\n", "10.4", "0", "1", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sensed);
    const std::vector<std::string> env =
        Env({"LPTSIM_EEPROM=none", std::string("LPTSIM_TEMP=") + c.sensed});

    Finished r = Run("thermopanel", {"--read"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.bare);
    EXPECT_EQ(r.err, "");
    const std::optional<Json> s = Snapshot();
    ASSERT_TRUE(s);
    EXPECT_EQ((*s)["lcd"]["instructions"].number, 0);
    EXPECT_EQ((*s)["lcd"]["characters"].number, 0);
    EXPECT_EQ(testsupport::Violations(*s), "");

    r = Run("thermopanel", {"--scale=F", "--read", "--json"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::optional<Json> json = testsupport::JsonReader::Parse(r.out);
    ASSERT_TRUE(json) << r.out;
    EXPECT_EQ((*json)["temperature"].numeral, c.json);
    EXPECT_EQ((*json)["th"].numeral, "77.0");
    EXPECT_EQ((*json)["tl"].numeral, "68.0");
    EXPECT_EQ((*json)["scale"].text, U"F");
    const Json& config = (*json)["configuration"];
    EXPECT_EQ(config["thf"].boolean, c.thf);
    EXPECT_EQ(config["tlf"].boolean, c.tlf);
    // Converting continuously (1SHOT 0, so DONE 0), CPU 0, bit 3 always 1.
    EXPECT_EQ(config["register"].number, 0x08 | (c.thf ? 0x40 : 0) | (c.tlf ? 0x20 : 0));

    r = Run("thermopanel", {"--read", "--prometheus"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string why;
    const auto metrics = testsupport::ParsePrometheusText(r.out, &why);
    ASSERT_TRUE(metrics) << why << "\n" << r.out;
    std::string bare = c.bare;
    bare.pop_back();
    EXPECT_EQ(metrics->at("ds1620_temperature_celsius").value, bare);
    EXPECT_EQ(metrics->at("ds1620_trip_high_celsius").value, "25.0");
    EXPECT_EQ(metrics->at("ds1620_trip_low_celsius").value, "20.0");
    EXPECT_EQ(metrics->at("ds1620_alarm_high").value, c.alarm_high);
    EXPECT_EQ(metrics->at("ds1620_alarm_low").value, c.alarm_low);
  }
}

TEST_F(ServiceModes, SetpointsLandInTheEepromAndAreReadBack) {
  struct Case {
    std::vector<std::string> args;
    int th, tl;               // counts in the EEPROM file and the chip
    const char *th_c, *tl_c;  // --read --json afterwards, in Celsius
  };
  const Case cases[] = {
      {{"--set-th=30", "--set-tl=-10.7"}, 60, -21, "30.0", "-10.5"},
      {{"--set-tl", "-55", "--set-th", "125"}, 250, -110, "125.0", "-55.0"},
      // On the Fahrenheit scale, as the menu converts: 78 F is count 51.
      {{"--scale=F", "--set-th=78", "--set-tl=0"}, 51, -35, "25.5", "-17.5"},
      {{"/1", "--set-th=25.99"}, 51, 40, "25.5", "20.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::filesystem::remove(Eeprom());
    Finished r = Run("thermopanel", c.args, Env({"LPTSIM_TEMP=23.5"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    const std::string file = testsupport::ReadFile(Eeprom());
    EXPECT_NE(file.find("\nth " + std::to_string(c.th) + "\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\ntl " + std::to_string(c.tl) + "\n"), std::string::npos) << file;
    std::optional<Json> s = Snapshot();
    ASSERT_TRUE(s);
    EXPECT_EQ((*s)["ds1620"]["th"].number, c.th);
    EXPECT_EQ((*s)["ds1620"]["tl"].number, c.tl);
    // Two writes 10 ms apart at least: the chip's EEPROM write would
    // otherwise be recorded as broken into.
    EXPECT_EQ(testsupport::Violations(*s), "");
    EXPECT_EQ((*s)["lcd"]["instructions"].number, 0);

    // A later run finds them in the chip.
    r = Run("thermopanel", {"--read", "--json"}, Env({"LPTSIM_TEMP=23.5"}));
    const std::optional<Json> json = testsupport::JsonReader::Parse(r.out);
    ASSERT_TRUE(json) << r.out << r.err;
    EXPECT_EQ((*json)["th"].numeral, c.th_c);
    EXPECT_EQ((*json)["tl"].numeral, c.tl_c);
  }
  // Set and read in one run: the reading shows what was written.
  std::filesystem::remove(Eeprom());
  const Finished r = Run("thermopanel", {"--set-th=28", "--read", "--prometheus", "--set-tl=18"},
                         Env({"LPTSIM_TEMP=23.5"}));
  EXPECT_EQ(r.status, 0) << r.err;
  std::string why;
  const auto metrics = testsupport::ParsePrometheusText(r.out, &why);
  ASSERT_TRUE(metrics) << why;
  EXPECT_EQ(metrics->at("ds1620_trip_high_celsius").value, "28.0");
  EXPECT_EQ(metrics->at("ds1620_trip_low_celsius").value, "18.0");
  const std::optional<Json> s = Snapshot();
  ASSERT_TRUE(s);
  EXPECT_EQ(testsupport::Violations(*s), "");
}

TEST_F(ServiceModes, SetpointOutOfRangeWritesNothingAndEndsWithStatusOne) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--set-th=125.5"}, "thermopanel: --set-th=125.5: Error: Out of Range (-55.0 to 125.0 C)\n"},
      {{"--set-tl=-55.1"}, "thermopanel: --set-tl=-55.1: Error: Out of Range (-55.0 to 125.0 C)\n"},
      {{"--scale=F", "--set-tl=-67.1"},
       "thermopanel: --set-tl=-67.1: Error: Out of Range (-67.0 to 257.0 F)\n"},
      {{"--set-th=1e40"}, "thermopanel: --set-th=1e40: Error: Out of Range (-55.0 to 125.0 C)\n"},
      {{"--set-th=nan"}, "thermopanel: --set-th=nan: Error: Out of Range (-55.0 to 125.0 C)\n"},
      // One in range, one not: neither is written.
      {{"--set-th=30", "--set-tl=130", "--read"},
       "thermopanel: --set-tl=130: Error: Out of Range (-55.0 to 125.0 C)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::filesystem::remove(Eeprom());
    std::filesystem::remove(Dump());
    const Finished r = Run("thermopanel", c.args, Env());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message);
    EXPECT_FALSE(std::filesystem::exists(Eeprom()));
    EXPECT_FALSE(std::filesystem::exists(Dump())) << "the port was opened";
  }
}

TEST_F(ServiceModes, MarqueeTextStaysOnTheLcd) {
  const std::string forty = "0123456789abcdefghijklmnopqrstuvwxyz!?#%";
  struct Case {
    std::string text;
    std::string line1;  // the display memory's line 1, 40 codes
  };
  const Case cases[] = {
      {"Back at 3 pm", std::string("Back at 3 pm") + std::string(28, ' ')},
      {forty + "TOO LONG", forty},
      {"", std::string(40, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Finished r = Run("marquee", {"/1", "--text=" + c.text}, Env());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    const std::optional<Json> s = Snapshot();
    ASSERT_TRUE(s);
    EXPECT_EQ(testsupport::DdramLine(*s, 0), c.line1);
    EXPECT_EQ(testsupport::DdramLine(*s, 1), std::string(40, ' '));
    EXPECT_EQ((*s)["lcd"]["shift"].number, 0);
    EXPECT_EQ(testsupport::Violations(*s), "");
  }
}

// The shift instructions of a scrolling run, as lptcheck decodes them from
// the waveform: their times in microseconds.
std::vector<long> ShiftTimes(const std::string& vcd, const std::string& which) {
  testsupport::PipeSession::Options o;
  o.args = {vcd};
  testsupport::PipeSession check(testsupport::BinaryPath("lptcheck"), o);
  check.CloseInput();
  const int ws = check.WaitExit(60s);
  EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0) << check.Output() << check.Errors();
  static const std::regex line(R"(^(\d+)\.(\d{6}) s  lcd +shift display (\w+) \(0x1[8C]\)$)");
  std::vector<long> times;
  std::istringstream lines(check.Output());
  std::string l;
  while (std::getline(lines, l)) {
    std::smatch m;
    if (std::regex_match(l, m, line)) {
      EXPECT_EQ(m[3], which) << l;
      times.push_back(std::stol(m[1]) * 1000000 + std::stol(m[2]));
    }
  }
  return times;
}

TEST_F(ServiceModes, MarqueeScrollStepsAtItsRateUntilStopped) {
  if (access(kSetsid, X_OK) != 0) GTEST_SKIP() << kSetsid << " missing (util-linux)";
  struct Case {
    const char* direction;
    int rate;
    int signal;
  };
  const Case cases[] = {{"left", 20, SIGTERM}, {"right", 150, SIGHUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    const std::string vcd = dir_.File(std::string(c.direction) + ".vcd");
    auto p = StartDetached("marquee",
                           {"--text=Scrolling", std::string("--scroll=") + c.direction,
                            "--rate=" + std::to_string(c.rate)},
                           Env({"LPTSIM_TRACE=" + vcd}));
    std::this_thread::sleep_for(2000ms);
    p->SendSignal(c.signal);
    const int ws = p->WaitExit(30s);
    ASSERT_TRUE(WIFEXITED(ws)) << ws;
    EXPECT_EQ(WEXITSTATUS(ws), 0);
    EXPECT_EQ(p->Output(), "");
    EXPECT_EQ(p->Errors(), "");

    // Each step is the shift (4 ms of waits in the driver) and the pause.
    const std::vector<long> times = ShiftTimes(vcd, c.direction);
    ASSERT_GE(times.size(), 5u);
    std::vector<long> gaps;
    for (std::size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    EXPECT_GE(gaps.front(), (c.rate + 4) * 1000L);
    // On the real clock under a loaded machine a step may run late; one pause
    // too many per step still shows. How close the steps keep to the rate is
    // measured by the benchmarks.
    EXPECT_LT(gaps[gaps.size() / 2], 2 * (c.rate + 4) * 1000L) << "median step";

    // Stopped as the menu's key 0 does: cleared, the shift undone.
    const std::optional<Json> s = Snapshot();
    ASSERT_TRUE(s);
    EXPECT_EQ(testsupport::DdramLine(*s, 0), std::string(40, ' '));
    EXPECT_EQ((*s)["lcd"]["shift"].number, 0);
    EXPECT_EQ(testsupport::Violations(*s), "");
  }
}

// Names near the options' are arguments like any other: "Parameter error",
// status 1, nothing else, no port opened; so are the forms that were one
// before the options came.
TEST_F(ServiceModes, NearMissesAreParameterErrors) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"thermopanel", {"--monitr"}},
      {"thermopanel", {"--Read"}},
      {"thermopanel", {"--read", "--Json"}},
      {"thermopanel", {"--monitor", "--monitr"}},
      {"thermopanel", {"--mon"}},
      {"thermopanel", {"-m"}},
      {"thermopanel", {"--read", "2"}},
      {"thermopanel", {"2", "--read"}},
      {"thermopanel", {"--read", "/1", "/2"}},
      {"thermopanel", {"--set_th=3"}},
      {"thermopanel", {"-", "--monitor"}},
      {"marquee", {"--txt=hello"}},
      {"marquee", {"--Text=hello"}},
      {"marquee", {"--text=hello", "--scrol=left"}},
      {"marquee", {"--text=hello", "world"}},
      {"marquee", {"-2", "--text=x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + ::testing::PrintToString(c.args));
    std::filesystem::remove(Dump());
    const Finished r = Run(c.program, c.args, Env());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Parameter error\n");
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(std::filesystem::exists(Dump())) << "the port was opened";
  }
}

// A documented option with a bad value or in a combination that means
// nothing: one line on standard error naming the option, status 2, no port
// opened.
TEST_F(ServiceModes, BadValuesEndWithStatusTwoNamingTheOption) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* names;  // the option the message names
  };
  const Case cases[] = {
      {"marquee", {"--text=x", "--scroll=left", "--rate=abc"}, "--rate=abc"},
      {"marquee", {"--text=x", "--scroll=up"}, "--scroll=up"},
      {"marquee", {"--text=x", "--rate=100"}, "--rate"},
      {"marquee", {"/2", "--text=x", "--scroll=left", "--rate=5"}, "--rate=5"},
      {"thermopanel", {"--set-th=abc"}, "--set-th=abc"},
      {"thermopanel", {"--read", "--scale=K"}, "--scale=K"},
      {"thermopanel", {"--json"}, "--json"},
      {"thermopanel", {"--monitor", "--read"}, "--monitor"},
      {"thermopanel", {"--monitor=1"}, "--monitor"},
      {"thermopanel", {"--read", "--set-tl"}, "--set-tl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + ::testing::PrintToString(c.args));
    std::filesystem::remove(Dump());
    const Finished r = Run(c.program, c.args, Env());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(std::string(c.program) + ": " + c.names, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
    EXPECT_FALSE(std::filesystem::exists(Dump())) << "the port was opened";
  }
}

// The port argument beside an option is PortSelect's as ever: a command
// line the program does not take is refused on standard output. A port
// that cannot be had, once the command line is accepted, is refused on
// standard error, so that the data stream (a reading, the monitor's lines)
// never carries a message.
TEST_F(ServiceModes, ThePortArgumentKeepsItsMessagesAndRefusalsOfThePortGoToStandardError) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {"thermopanel", {"--read", "/5"}, "Invalid port number\n", ""},
      {"thermopanel", {"/", "--monitor"}, "Invalid port number\n", ""},
      {"thermopanel", {"--read", "x"}, "Parameter error\n", ""},
      {"thermopanel", {"--read", "/3"}, "", "LPT3 not available\n"},
      {"thermopanel", {"--read", "--json", "/3"}, "", "LPT3 not available\n"},
      {"thermopanel", {"--read", "--prometheus", "/3"}, "", "LPT3 not available\n"},
      {"thermopanel", {"--monitor", "/3"}, "", "LPT3 not available\n"},
      {"thermopanel", {"--set-th=20", "/3"}, "", "LPT3 not available\n"},
      {"marquee", {"--text=x", "/2x"}, "", "LPT2 not available\n"},
      {"marquee", {"--text=x", "/7"}, "Invalid port number\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + ::testing::PrintToString(c.args));
    const Finished r = Run(c.program, c.args, Env({"LPTSIM_PORTS=1"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  // The menu keeps "LPTn not available" on standard output.
  for (const char* program : {"thermopanel", "marquee"}) {
    const Finished r = Run(program, {"/3"}, Env({"LPTSIM_PORTS=1"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "LPT3 not available\n") << program;
  }
}

// --check-settings reads what a start reads and opens nothing: a setting
// that can never work gives the start's own status and line, a port that is
// not there (it may come, or be freed) passes.
TEST_F(ServiceModes, CheckSettingsTellsSettingsFromThePort) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::string backend;  // LPT_BACKEND and what goes with it
    int status;
    const char* out;
    const char* err;  // the start of standard error
  };
  const Case cases[] = {
      {"thermopanel", {"--check-settings", "--monitor"}, "", 0, "", ""},
      {"thermopanel", {"--monitor", "/3", "--check-settings"}, "", 0, "", ""},
      {"thermopanel", {"--check-settings", "--read", "--prometheus"}, "", 0, "", ""},
      {"marquee", {"--check-settings", "--text=a b", "--scroll=left", "/2"}, "", 0, "", ""},
      {"thermopanel", {"--check-settings", "--monitor", "/9"}, "", 1, "Invalid port number\n", ""},
      {"thermopanel",
       {"--check-settings", "--set-th=200"},
       "",
       1,
       "",
       "thermopanel: --set-th=200: Error: Out of Range (-55.0 to 125.0 C)\n"},
      {"thermopanel",
       {"--check-settings", "--scale=F", "--set-tl=-68", "--set-th=30"},
       "",
       1,
       "",
       "thermopanel: --set-tl=-68: Error: Out of Range (-67.0 to 257.0 F)\n"},
      {"thermopanel", {"--check-settings", "--set-th=125", "--set-tl=-55"}, "", 0, "", ""},
      {"thermopanel", {"--check-settings", "--monitor", "1"}, "", 1, "Parameter error\n", ""},
      {"marquee", {"--check-settings", "--text=x", "-x"}, "", 1, "Parameter error\n", ""},
      {"thermopanel",
       {"--check-settings", "--monitor", "--scale=K"},
       "",
       2,
       "",
       "thermopanel: --scale=K: not C or F\n"},
      {"thermopanel", {"--check-settings"}, "", 2, "", "thermopanel: --check-settings needs "},
      {"marquee", {"--check-settings"}, "", 2, "", "marquee: --check-settings needs --text\n"},
      {"marquee",
       {"--check-settings", "--text=x", "--rate=5", "--scroll=left"},
       "",
       2,
       "",
       "marquee: --rate=5: not a rate"},
      {"thermopanel",
       {"--check-settings", "--monitor"},
       "xyz",
       1,
       "",
       "thermopanel: LPT_BACKEND=xyz: unknown backend (use "},
      {"marquee",
       {"--check-settings", "--text=x"},
       "gpio LPT_GPIO_LINES=D0=1,D1",
       1,
       "",
       "marquee: LPT_GPIO_LINES: "},
      {"thermopanel",
       {"--check-settings", "--monitor"},
       "gpio LPT_GPIO_CHIP=/dev/gpiochip9",
       0,
       "",
       ""},
      {"thermopanel",
       {"--check-settings", "--monitor"},
       "ftdi LPT_FTDI_CHANNEL=Q",
       1,
       "",
       "thermopanel: LPT_"},  // the channel, or a build without libftdi1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + ::testing::PrintToString(c.args) + " " + c.backend);
    std::filesystem::remove(Dump());
    std::vector<std::string> env = Env({"LPTSIM_PORTS=1"});
    if (!c.backend.empty()) {
      env.erase(env.begin());  // LPT_BACKEND=sim
      std::istringstream words(c.backend);
      std::string word;
      words >> word;
      env.push_back("LPT_BACKEND=" + word);
      while (words >> word) env.push_back(word);
    }
    const Finished r = Run(c.program, c.args, env);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(std::filesystem::exists(Dump())) << "the port was opened";
  }
}

// --help lists every option of the modes.
TEST_F(ServiceModes, HelpListsTheOptions) {
  struct Case {
    const char* program;
    std::vector<const char*> options;
  };
  const Case cases[] = {
      {"thermopanel",
       {"--monitor", "--read", "--json", "--prometheus", "--set-th=T", "--set-tl=T",
        "--scale=C|F"}},
      {"marquee", {"--text=TEXT", "--scroll=left|right", "--rate=MS"}},
  };
  for (const Case& c : cases) {
    const Finished r = Run(c.program, {"--help"}, Env());
    EXPECT_EQ(r.status, 0);
    for (const char* option : c.options) {
      // In a usage line and said again where it is explained.
      const std::size_t first = r.out.find(option);
      ASSERT_NE(first, std::string::npos) << c.program << " " << option << "\n" << r.out;
      EXPECT_NE(r.out.find(option, first + 1), std::string::npos)
          << c.program << " " << option << " not explained\n"
          << r.out;
    }
  }
}

}  // namespace
