// SPDX-License-Identifier: MIT
// thermopanel on the real clock and the simulated add-on: how much CPU the
// program takes while it sits at the menu running monitoring passes, how
// long a pass takes, and how long a key waits before the program acts on it.
//
// The first half runs the real binary (bin/thermopanel beside this program) under a
// pseudo-terminal for 20 s at the menu and reads its CPU time from
// /proc/<pid>/stat; then presses a key that only redraws the menu, many
// times at odd moments, and times the menu's return. The second half runs monitoring
// passes in this process and times them one by one.
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "host/clock.h"
#include "thermopanel/lcd_screen.h"
#include "thermopanel/refresh_pass.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void RealBinary(double monitor_seconds, int presses) {
  const std::string program = testsupport::BinaryPath("thermopanel");
  testsupport::PtySession child(program, {.args = {},
                                          .env = {"LPT_BACKEND=sim", "LPTSIM_EEPROM=none",
                                                  "LPTSIM_VIEW=none", "LPTSIM_TEMP=23.5"}});
  if (!child.WaitFor("Choice: ", bench::Seconds(10))) {
    std::printf("thermopanel (%s) did not show its menu\n", program.c_str());
    std::exit(1);
  }
  child.Drain(bench::Seconds(1));  // the first pass and its redraw
  const bench::CpuUse cpu = bench::CpuWhileDraining(child, monitor_seconds);
  std::printf("monitoring at the menu, real binary: %.3f s CPU in %.1f s = %.2f %% of one core\n",
              cpu.cpu_s, cpu.wall_s, cpu.Percent());

  // A key typed at a random moment of a pass; the menu comes back when the
  // pass in progress has ended.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pause_ms(150, 400);
  std::vector<double> latencies;
  for (int i = 0; i < presses; ++i) {
    child.Drain(bench::Seconds(pause_ms(random) / 1000.0));
    const auto typed = Clock::now();
    child.Type("x");
    if (!child.WaitFor("Choice: ", bench::Seconds(5))) break;
    latencies.push_back(Seconds(Clock::now() - typed) * 1000.0);
  }
  std::sort(latencies.begin(), latencies.end());
  double sum = 0;
  for (double l : latencies) sum += l;
  if (!latencies.empty()) {
    std::printf("key to menu redrawn (%zu presses): mean %.1f ms, median %.1f ms, max %.1f ms\n",
                latencies.size(), sum / static_cast<double>(latencies.size()),
                latencies[latencies.size() / 2], latencies.back());
  }
  child.Type("0");
  const int status = child.WaitExit(bench::Seconds(5));
  if (status < 0) {
    std::printf("exit: none, still running after 5 s (killed)\n");
  } else {
    std::printf("exit: %s %d\n", WIFEXITED(status) ? "status" : "signal",
                WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
  }
}

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void InProcessPasses(int passes) {
  const bench::Thermostat thermostat("23.5");

  LcdScreen state;
  const auto r0 = Clock::now();
  RefreshPass(state);  // the first: update and full redraw
  const double first_ms = Seconds(Clock::now() - r0) * 1000.0;

  std::vector<double> ms;
  const double cpu0 = ProcessCpuSeconds();
  const auto t0 = Clock::now();
  for (int i = 0; i < passes; ++i) {
    const auto start = Clock::now();
    RefreshPass(state);
    ms.push_back(Seconds(Clock::now() - start) * 1000.0);
  }
  const double wall = Seconds(Clock::now() - t0);
  const double cpu = ProcessCpuSeconds() - cpu0;
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double m : ms) sum += m;
  std::printf("first pass (update and full redraw): %.2f ms\n", first_ms);
  std::printf(
      "quiet pass (%d, 111 ms of fixed waits): mean %.3f ms, min %.3f, median %.3f, "
      "max %.3f ms\n",
      passes, sum / passes, ms.front(), ms[ms.size() / 2], ms.back());
  std::printf("passes in this process: %.2f %% of one core\n", 100.0 * cpu / wall);
}

}  // namespace

int main(int argc, char** argv) {
  // A short run for a smoke check: thermopanel_bench --quick
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  RealBinary(quick ? 3.0 : 20.0, quick ? 5 : 30);
  InProcessPasses(quick ? 10 : 100);
  return 0;
}
