// SPDX-License-Identifier: MIT
// The real binaries as users run them (bin/thermopanel and bin/marquee on the
// simulated add-on, under a pseudo-terminal, the panel drawn beside the menu
// as on a user's terminal), measured from outside:
//   - thermopanel's monitoring pass and marquee's scroll step at rate 10,
//     from the waveform (LPTSIM_TRACE: the pass is three DS1620 transactions,
//     so every third rise of /RST; the step is one shift instruction, so
//     every fall of E), and without the trace, from the snapshot at the end
//     (LPTSIM_DUMP: the program's time and its count of DS1620 transactions
//     or LCD writes, less those of a run that quits at once);
//   - their CPU from /proc/<pid>/stat (utime + stime, clock ticks) and
//     /proc/<pid>/schedstat (run time, ns) over the same stretch;
//   - thermopanel's key latency, a key that only redraws the menu typed at
//     uniformly random moments, to the menu's return;
// each on a quiet machine, under one busy process per core at nice 0 and at
// nice 19. Several builds (--bin LABEL=DIR) are run interleaved in the same
// rounds, so they meet the same machine.
//
//   real_binaries_bench [--seconds S] [--rounds R] [--loads quiet,nice0,nice19]
//                       [--presses N] [--view auto|none] [--bin LABEL=DIR]... [--quick]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/busy_load.h"
#include "bench/vcd_edges.h"
#include "host/clock.h"
#include "tests/support/pty_session.h"
#include "thermopanel/lcd_screen.h"
#include "thermopanel/refresh_pass.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  double seconds = 12;
  int rounds = 1;
  int presses = 30;
  std::vector<std::string> loads = {"quiet", "nice0", "nice19"};
  std::vector<std::pair<std::string, std::string>> bins;  // label, directory
  std::string view = "auto";  // LPTSIM_VIEW: the panel beside the menu, as on a terminal
};

std::string g_view = "auto";

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

// Run time in seconds from /proc/<pid>/schedstat (ns), -1 if unreadable.
double RunSecondsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long ns = 0;
  if (!(in >> ns)) return -1;
  return static_cast<double>(ns) / 1e9;
}

// One number of the snapshot: the first "key": value after `after` ("" from
// the start).
double JsonNumber(const std::string& json, const std::string& after, const std::string& key) {
  std::size_t at = after.empty() ? 0 : json.find("\"" + after + "\"");
  if (at == std::string::npos) return -1;
  at = json.find("\"" + key + "\": ", at);
  if (at == std::string::npos) return -1;
  return std::atof(json.c_str() + at + key.size() + 4);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Stats {
  std::size_t n = 0;
  double mean = 0, median = 0, max = 0, share_over = 0;
};

// Ratios to `nominal`; share_over: the share above `over`.
Stats RatioStats(std::vector<double> ms, double nominal, double over) {
  Stats s;
  if (ms.empty()) return s;
  for (double& m : ms) m /= nominal;
  std::sort(ms.begin(), ms.end());
  s.n = ms.size();
  double sum = 0;
  std::size_t above = 0;
  for (double r : ms) {
    sum += r;
    if (r > over) ++above;
  }
  s.mean = sum / static_cast<double>(s.n);
  s.median = ms[s.n / 2];
  s.max = ms.back();
  s.share_over = static_cast<double>(above) / static_cast<double>(s.n);
  return s;
}

// The fixed waits of thermopanel's first monitoring pass (with its full
// redraw) and of a steady one, on the virtual clock, in this process.
struct PassWaits {
  double first_ms = 0, steady_ms = 0;
};
PassWaits MeasurePassWaits() {
  host::UseVirtualClock();
  const bench::Thermostat thermostat("23.5");
  LcdScreen state;
  std::uint64_t t0 = host::NowMicros();
  RefreshPass(state);
  PassWaits w;
  w.first_ms = static_cast<double>(host::NowMicros() - t0) / 1000.0;
  t0 = host::NowMicros();
  RefreshPass(state);
  w.steady_ms = static_cast<double>(host::NowMicros() - t0) / 1000.0;
  return w;
}

// The figures of one run, by name, for the rounds' summary.
using Figures = std::map<std::string, std::vector<double>>;

struct Goal {
  const char* text;  // "" when there is none for this condition
  double bound;      // the value must be <= bound
};

void Print(Figures& all, const std::string& label, const std::string& load,
           const std::string& figure, double value, const char* format, Goal goal) {
  all[label + "|" + load + "|" + figure].push_back(value);
  char shown[64];
  std::snprintf(shown, sizeof shown, format, value);
  std::printf("%-7s %-6s %-44s %-14s goal %-10s %-7s load average %s\n", label.c_str(),
              load.c_str(), figure.c_str(), shown, *goal.text ? goal.text : "-",
              !*goal.text           ? ""
              : value <= goal.bound ? "ok"
                                    : "MISSED",
              LoadAverage().c_str());
  std::fflush(stdout);
}

std::vector<std::string> ChildEnv(const std::vector<std::string>& extra) {
  std::vector<std::string> env = {"LPT_BACKEND=sim",  "LPTSIM_EEPROM=none", "LPTSIM_VIEW=" + g_view,
                                  "LPTSIM_TEMP=23.5", "LPTSIM_TRACE=",      "LPTSIM_DUMP="};
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// A pseudo-terminal of the size the panel stands beside the menu in.
testsupport::PtySession::Options Pty(std::vector<std::string> env) {
  testsupport::PtySession::Options o;
  o.env = std::move(env);
  return o;
}

struct Cpu {
  double stat_percent, schedstat_percent;
};

Cpu CpuOver(testsupport::PtySession& child, double seconds) {
  const double run0 = RunSecondsOf(child.pid());
  const bench::CpuUse use = bench::CpuWhileDraining(child, seconds);
  const double run1 = RunSecondsOf(child.pid());
  return {use.Percent(), 100.0 * (run1 - run0) / use.wall_s};
}

// A run that types `keys` before the program reads any and waits for its end;
// the snapshot it leaves.
std::string QuitAtOnce(const std::string& program, const std::string& keys,
                       const std::string& dump) {
  testsupport::PtySession child(program, Pty(ChildEnv({"LPTSIM_DUMP=" + dump})));
  child.Type(keys.c_str());
  child.WaitExit(std::chrono::seconds(5));
  return ReadFile(dump);
}

struct Context {
  Options options;
  PassWaits waits;
  std::string tmp;
  Figures figures;
};

bool GoalsApply(const std::string& load) {
  return load != "nice19";
}

void Thermopanel(Context& c, const std::string& label, const std::string& dir,
                 const std::string& load) {
  const std::string program = dir + "/thermopanel";
  const bool quiet = load == "quiet";
  const double nominal = c.waits.steady_ms;
  for (const bool traced : {true, false}) {
    const std::string vcd = c.tmp + "/thermopanel.vcd";
    const std::string dump = c.tmp + "/thermopanel.json";
    testsupport::PtySession child(
        program, Pty(ChildEnv({traced ? "LPTSIM_TRACE=" + vcd : "LPTSIM_DUMP=" + dump})));
    if (!child.WaitFor("Choice: ", std::chrono::seconds(10))) {
      std::printf("%s did not show its menu\n", program.c_str());
      return;
    }
    child.Drain(bench::Seconds(1.0));  // the first pass and its full redraw
    const Cpu cpu = CpuOver(child, c.options.seconds);
    child.Type("0");
    child.WaitExit(std::chrono::seconds(5));
    const std::string tag = traced ? "trace on" : "trace off";
    if (traced) {
      // /RST rises: the configuration and the start of conversions, then
      // three per pass; the first pass (full redraw) is left out.
      const auto rst = bench::ReadWireEdges(vcd, "RST").rises;
      const Stats s = RatioStats(bench::PeriodsMs(rst, 5, 3), nominal, 1.01);
      Print(c.figures, label, load, "thermopanel pass/111 ms, waveform, mean", s.mean, "%.4f",
            quiet              ? Goal{"<= 1.003", 1.003}
            : GoalsApply(load) ? Goal{"<= 1.01", 1.01}
                               : Goal{"", 0});
      Print(c.figures, label, load, "thermopanel pass/111 ms, waveform, median", s.median, "%.4f",
            {"", 0});
      Print(c.figures, label, load, "thermopanel pass/111 ms, waveform, max", s.max, "%.4f",
            !quiet && GoalsApply(load) ? Goal{"<= 1.10", 1.10} : Goal{"", 0});
      Print(c.figures, label, load, "thermopanel passes over 1.01 (%)", 100.0 * s.share_over,
            "%.1f %%", {"", 0});
    } else {
      const std::string json = ReadFile(dump);
      const std::string cal = QuitAtOnce(program, "0", dump);
      const double passes =
          (JsonNumber(json, "ds1620", "transactions") - JsonNumber(cal, "ds1620", "transactions")) /
          3.0;
      const double ms = (JsonNumber(json, "", "time_us") - JsonNumber(cal, "", "time_us")) / 1000.0;
      const double ratio = ms / (c.waits.first_ms + (passes - 1) * nominal);
      Print(c.figures, label, load, "thermopanel pass/111 ms, no trace, mean", ratio, "%.4f",
            quiet              ? Goal{"<= 1.003", 1.003}
            : GoalsApply(load) ? Goal{"<= 1.01", 1.01}
                               : Goal{"", 0});
    }
    Print(c.figures, label, load, "thermopanel CPU, " + tag + " (stat)", cpu.stat_percent,
          "%.2f %%",
          quiet              ? Goal{"<= 1.5 %", 1.5}
          : GoalsApply(load) ? Goal{"<= 3 %", 3}
                             : Goal{"", 0});
    Print(c.figures, label, load, "thermopanel CPU, " + tag + " (schedstat)", cpu.schedstat_percent,
          "%.2f %%", {"", 0});
  }
}

void KeyLatency(Context& c, const std::string& label, const std::string& dir,
                const std::string& load) {
  testsupport::PtySession child(dir + "/thermopanel", Pty(ChildEnv({})));
  if (!child.WaitFor("Choice: ", std::chrono::seconds(10))) return;
  child.Drain(bench::Seconds(1.0));
  // Keys at uniformly random moments: a pause uniform over three passes, so
  // the key falls anywhere in a pass.
  std::mt19937 random(2026);
  std::uniform_real_distribution<double> pause_s(0.05, 0.05 + 3 * 0.111);
  std::vector<double> ms;
  for (int i = 0; i < c.options.presses; ++i) {
    child.Drain(bench::Seconds(pause_s(random)));
    const auto typed = Clock::now();
    child.Type("x");
    if (!child.WaitFor("Choice: ", std::chrono::seconds(5))) break;
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - typed).count());
  }
  child.Type("0");
  child.WaitExit(std::chrono::seconds(5));
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  Print(c.figures, label, load, "thermopanel key to menu, median", ms[ms.size() / 2], "%.1f ms",
        {"", 0});
  Print(c.figures, label, load, "thermopanel key to menu, max", ms.back(), "%.1f ms",
        {"<= 150 ms", 150});
}

void Marquee(Context& c, const std::string& label, const std::string& dir,
             const std::string& load) {
  const std::string program = dir + "/marquee";
  const bool quiet = load == "quiet";
  const double nominal = 14.0;  // rate 10 and the shift's four 1 ms waits
  // Rate 10, then scrolling, typed before the program reads: no idle menu.
  const char* keys = "510\r2";
  for (const bool traced : {true, false}) {
    const std::string vcd = c.tmp + "/marquee.vcd";
    const std::string dump = c.tmp + "/marquee.json";
    testsupport::PtySession child(
        program, Pty(ChildEnv({traced ? "LPTSIM_TRACE=" + vcd : "LPTSIM_DUMP=" + dump})));
    child.Type(keys);
    if (!child.WaitFor("Choice: ", std::chrono::seconds(10))) {
      std::printf("%s did not show its menu\n", program.c_str());
      return;
    }
    child.Drain(bench::Seconds(0.5));
    const Cpu cpu = CpuOver(child, c.options.seconds);
    child.Type("0");
    child.WaitExit(std::chrono::seconds(5));
    const std::string tag = traced ? "trace on" : "trace off";
    const std::string cal_dump = c.tmp + "/marquee_cal.json";
    const std::string cal = QuitAtOnce(program, "510\r0", cal_dump);
    const double before =
        JsonNumber(cal, "lcd", "instructions") + JsonNumber(cal, "lcd", "characters") - 1;
    if (traced) {
      // E falls: the start-up's writes, then one per step; the clear at the
      // end is left out.
      auto e = bench::ReadWireEdges(vcd, "E").falls;
      if (!e.empty()) e.pop_back();
      const Stats s =
          RatioStats(bench::PeriodsMs(e, static_cast<std::size_t>(before) + 2, 1), nominal, 1.01);
      Print(c.figures, label, load, "marquee step/14 ms, waveform, mean", s.mean, "%.4f",
            quiet ? Goal{"<= 1.002", 1.002} : Goal{"", 0});
      Print(c.figures, label, load, "marquee step/14 ms, waveform, median", s.median, "%.4f",
            {"", 0});
      Print(c.figures, label, load, "marquee step/14 ms, waveform, max", s.max, "%.4f", {"", 0});
    } else {
      const std::string json = ReadFile(dump);
      const double steps =
          JsonNumber(json, "lcd", "instructions") + JsonNumber(json, "lcd", "characters") -
          (JsonNumber(cal, "lcd", "instructions") + JsonNumber(cal, "lcd", "characters"));
      const double ms = (JsonNumber(json, "", "time_us") - JsonNumber(cal, "", "time_us")) / 1000.0;
      Print(c.figures, label, load, "marquee step/14 ms, no trace, mean", ms / (steps * nominal),
            "%.4f", quiet ? Goal{"<= 1.002", 1.002} : Goal{"", 0});
    }
    Print(c.figures, label, load, "marquee CPU at rate 10, " + tag + " (stat)", cpu.stat_percent,
          "%.2f %%", quiet ? Goal{"<= 1.2 %", 1.2} : Goal{"", 0});
    Print(c.figures, label, load, "marquee CPU at rate 10, " + tag + " (schedstat)",
          cpu.schedstat_percent, "%.2f %%", {"", 0});
  }
}

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ',')) out.push_back(item);
  return out;
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : "";
    if (a == "--quick") {
      o.seconds = 3;
      o.presses = 5;
      o.loads = {"quiet"};
    } else if (a == "--seconds") {
      o.seconds = std::atof(next), ++i;
    } else if (a == "--rounds") {
      o.rounds = std::atoi(next), ++i;
    } else if (a == "--presses") {
      o.presses = std::atoi(next), ++i;
    } else if (a == "--view") {
      o.view = next, ++i;
    } else if (a == "--loads") {
      o.loads = Split(next), ++i;
    } else if (a == "--bin") {
      const std::string b = next;
      const auto eq = b.find('=');
      o.bins.emplace_back(eq == std::string::npos ? b : b.substr(0, eq),
                          eq == std::string::npos ? b : b.substr(eq + 1));
      ++i;
    } else {
      std::fprintf(stderr, "real_binaries_bench: unknown argument %s\n", a.c_str());
      std::exit(2);
    }
  }
  if (o.bins.empty()) {
    const std::string here = testsupport::BinaryPath("");
    o.bins.emplace_back("this", here.substr(0, here.size() - 1));
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  Context c;
  c.options = Parse(argc, argv);
  g_view = c.options.view;
  char tmp[] = "/tmp/real_binaries_bench.XXXXXX";
  if (!mkdtemp(tmp)) {
    std::perror("mkdtemp");
    return 1;
  }
  c.tmp = tmp;
  c.waits = MeasurePassWaits();
  std::printf("fixed waits: first pass %.0f ms, pass %.0f ms (virtual clock); %g s per run\n",
              c.waits.first_ms, c.waits.steady_ms, c.options.seconds);
  for (int round = 1; round <= c.options.rounds; ++round) {
    for (const std::string& load : c.options.loads) {
      std::unique_ptr<bench::BusyLoad> busy;
      if (load == "nice0") busy = std::make_unique<bench::BusyLoad>(0);
      if (load == "nice19") busy = std::make_unique<bench::BusyLoad>(19);
      for (const auto& [label, dir] : c.options.bins) {
        std::printf("-- round %d, %s, %s\n", round, load.c_str(), label.c_str());
        Thermopanel(c, label, dir, load);
        Marquee(c, label, dir, load);
        KeyLatency(c, label, dir, load);
      }
    }
  }
  if (c.options.rounds > 1) {
    // The middle value; of an even count, the upper of the two middle ones.
    std::printf("over %d rounds: middle value (min, max)\n", c.options.rounds);
    for (auto& [key, values] : c.figures) {
      std::sort(values.begin(), values.end());
      std::printf("  %-70s %.4f (min %.4f, max %.4f)\n", key.c_str(), values[values.size() / 2],
                  values.front(), values.back());
    }
  }
  for (const char* f :
       {"thermopanel.vcd", "thermopanel.json", "marquee.vcd", "marquee.json", "marquee_cal.json"}) {
    unlink((c.tmp + "/" + f).c_str());
  }
  rmdir(tmp);
  return 0;
}
