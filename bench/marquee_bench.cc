// SPDX-License-Identifier: MIT
// marquee on the real clock and the simulated add-on: how long a scroll step
// takes, what the program costs while it scrolls and while its menu idles,
// and how soon a key at the idle menu is acted on.
//
//   marquee_bench [seconds per window]     (default 4)
//
// The first half runs MarqueeMain on a thread of its own with a pipe as its standard
// input; this thread types into the pipe. Each shift instruction is timed at
// the falling edge of E that latches it; CPU shares are of the program's
// thread alone. The second half runs the real binary (bin/marquee beside this program)
// under a pseudo-terminal, without and with the simulator's panel, reads its
// CPU time from /proc/<pid>/stat and times a key at the idle menu until the
// menu is back on the screen. CPU shares are in percent of one core; each
// figure is printed with its goal.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/marquee_in_process.h"
#include "host/clock.h"
#include "port/backend_select.h"
#include "port/contract/port_backend.h"
#include "simport/board_from_settings.h"
#include "simport/sim_backend.h"

namespace {

using bench::Measure;
using bench::NowUs;
using bench::ReportSteps;
using bench::SleepSeconds;
using bench::TimedPort;
using bench::TypeKeys;
using bench::Window;

// ---- Second half: the real binary under a pseudo-terminal ----

void RealBinary(std::FILE* out, const char* view, double window) {
  const std::string program = testsupport::BinaryPath("marquee");
  testsupport::PtySession child(program, {.args = {},
                                          .env = {"LPT_BACKEND=sim", "LPTSIM_EEPROM=none",
                                                  std::string("LPTSIM_VIEW=") + view}});
  if (!child.WaitFor("Choice: ", bench::Seconds(10))) {
    std::fprintf(out, "%s did not show its menu\n", program.c_str());
    return;
  }
  child.Drain(bench::Seconds(1.0));
  const double idle = bench::CpuWhileDraining(child, std::max(window, 10.0)).Percent();
  // A key without an action at the idle menu, until the menu is back.
  std::vector<double> latency;
  for (int i = 0; i < 20; ++i) {
    const std::uint64_t typed = NowUs();
    child.Type("9");
    if (!child.WaitFor("Choice: ", bench::Seconds(10))) break;
    latency.push_back((NowUs() - typed) / 1000.0);
    child.Drain(bench::Seconds(0.05 + 0.0137 * i));
  }
  std::sort(latency.begin(), latency.end());
  child.Type("5");
  child.WaitFor("0 to quit) ", bench::Seconds(10));
  child.Type("10\r");
  child.WaitFor("Choice: ", bench::Seconds(10));
  child.Type("2");
  child.WaitFor("Choice: ", bench::Seconds(10));
  child.Drain(bench::Seconds(0.5));
  const double scrolling = bench::CpuWhileDraining(child, std::max(window, 10.0)).Percent();
  child.Type("0");
  child.Drain(bench::Seconds(0.3));
  std::fprintf(out, "real binary, LPTSIM_VIEW=%s: idle menu CPU %.3f %% (goal <= 0.3 %%)", view,
               idle);
  std::fprintf(out, ", scrolling at rate 10 CPU %.2f %% (goal <= 2 %%)\n", scrolling);
  if (!latency.empty()) {
    std::fprintf(out,
                 "real binary, LPTSIM_VIEW=%s: key at the idle menu to the menu redrawn: median "
                 "%.3f ms, max %.3f ms (%zu keys)\n",
                 view, latency[latency.size() / 2], latency.back(), latency.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double window = argc > 1 ? std::atof(argv[1]) : 4.0;
  if (!bench::UseKeyPipe()) return 1;

  // The program's menus go nowhere; the figures go to the real standard output.
  std::fflush(stdout);
  const int figures = dup(STDOUT_FILENO);
  std::FILE* out = fdopen(figures, "w");
  if (std::freopen("/dev/null", "w", stdout) == nullptr) {
    std::perror("marquee_bench: /dev/null");
    return 1;
  }

  simport::SimSettings cfg;
  cfg.view = "none";
  sim::Board board = simport::MakeBoard(cfg);
  bench::MarqueeThread marquee = bench::StartMarquee(simport::MakeSimBackend(board));
  TimedPort& timed = *marquee.timed;
  std::thread& program = marquee.thread;
  const clockid_t program_clock = marquee.cpu_clock;

  SleepSeconds(1.0);  // start-up: 410 ms of LCD writes
  const Window idle = Measure(program_clock, window);

  // Key latency at the idle menu: "4" rewrites the LCD, whose first write
  // (the clear instruction's byte) marks the moment the key was acted on.
  std::vector<double> latency;
  for (int i = 0; i < 20; ++i) {
    timed.Arm();
    const std::uint64_t typed = NowUs();
    TypeKeys("4");
    while (timed.FirstWriteUs() == 0) SleepSeconds(0.00005);
    latency.push_back((timed.FirstWriteUs() - typed) / 1000.0);
    SleepSeconds(0.3);  // the rewrite takes 130 ms
  }
  std::sort(latency.begin(), latency.end());

  TypeKeys("5");
  SleepSeconds(0.1);
  TypeKeys("10\n");
  SleepSeconds(0.1);
  TypeKeys("2");
  SleepSeconds(0.5);
  const Window fast = Measure(program_clock, window);

  TypeKeys("5");
  SleepSeconds(0.1);
  TypeKeys("200\n");
  SleepSeconds(0.5);
  const Window slow = Measure(program_clock, std::max(window, 5.0));

  TypeKeys("0");
  program.join();
  lpt::SetPortBackend(nullptr);  // before the board goes

  std::fprintf(out, "marquee on the simulated add-on, real clock, windows of %.1f s\n", window);
  ReportSteps(out, timed, fast, 10, 2.0);
  ReportSteps(out, timed, slow, 200, 2.0);
  std::fprintf(out, "idle menu, scrolling off: CPU %.3f %% of one core (goal <= 0.3 %%)\n",
               idle.cpu_percent);
  std::fprintf(out, "key at the idle menu to action: median %.3f ms, max %.3f ms (%zu keys)\n",
               latency[latency.size() / 2], latency.back(), latency.size());
  std::fflush(out);
  // /proc CPU times come in clock ticks (10 ms): these windows are long.
  RealBinary(out, "none", window);
  RealBinary(out, "auto", window);
  std::fclose(out);
  return 0;
}
