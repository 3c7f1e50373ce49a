// SPDX-License-Identifier: MIT
// The gpio backend on the real clock, through the fake GPIO character device
// (tests/support/gpio_fake, linked in, so that this program's open/ioctl/
// close reach it): a thermopanel monitoring pass and a marquee scroll step,
// each as a ratio to its fixed waits, with the sim backend's pass measured
// beside it in the same run. The fake answers the line calls in this
// process; on a real chip each register access is a system call more.
//
//   gpio_bench [passes] [seconds per scroll window]     (default 50 and 4)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "bench/bench_support.h"
#include "bench/marquee_in_process.h"
#include "bench/monitoring_passes.h"
#include "port/backend_select.h"
#include "port/gpio/gpio_backend.h"
#include "simport/board_from_settings.h"
#include "simport/sim_backend.h"
#include "tests/support/gpio_fake/gpio_fake.h"
#include "thermopanel/lcd_screen.h"
#include "thermopanel/refresh_pass.h"

namespace {

simport::SimSettings Board() {
  simport::SimSettings c;
  c.view = "none";
  c.temperature = "23.5";
  return c;
}

// The gpio backend on the fake's board, or the sim backend on `board`.
std::unique_ptr<lpt::PortBackend> Backend(sim::Board* board) {
  if (board == nullptr) return lpt::MakeGpioBackend(lpt::GpioSettings{});
  return simport::MakeSimBackend(*board);
}

void MonitoringPasses(std::FILE* out, bool gpio, int passes) {
  gpio_fake::Reset(Board(), {});
  std::optional<sim::Board> board;
  if (!gpio) board.emplace(simport::MakeBoard(Board()));
  bench::StartThermostatOn(Backend(board ? &*board : nullptr));
  LcdScreen state;
  RefreshPass(state);  // the first: update and full redraw
  const gpio_fake::Counts before = gpio_fake::ValueCalls();
  const std::vector<double> ms = bench::TimeMonitoringPasses(state, passes);
  const gpio_fake::Counts after = gpio_fake::ValueCalls();
  lpt::SetPortBackend(nullptr);
  bench::PrintMonitoringPasses(out, gpio ? "gpio" : "sim", ms);
  if (gpio) {
    std::fprintf(out, ", %.0f SET_VALUES and %.0f GET_VALUES calls a pass",
                 static_cast<double>(after.set_values - before.set_values) / passes,
                 static_cast<double>(after.get_values - before.get_values) / passes);
  }
  std::fprintf(out, "\n");
}

void ScrollSteps(std::FILE* out, double window) {
  gpio_fake::Reset(Board(), {});
  bench::MarqueeThread marquee = bench::StartMarquee(Backend(nullptr));
  bench::TimedPort& timed = *marquee.timed;
  const clockid_t program_clock = marquee.cpu_clock;

  bench::SleepSeconds(1.0);  // start-up: 410 ms of LCD writes
  bench::TypeKeys("5");
  bench::SleepSeconds(0.1);
  bench::TypeKeys("10\n");
  bench::SleepSeconds(0.1);
  bench::TypeKeys("2");
  bench::SleepSeconds(0.5);
  const bench::Window fast = bench::Measure(program_clock, window);
  bench::TypeKeys("5");
  bench::SleepSeconds(0.1);
  bench::TypeKeys("200\n");
  bench::SleepSeconds(0.5);
  const bench::Window slow = bench::Measure(program_clock, std::max(window, 5.0));
  bench::TypeKeys("0");
  marquee.thread.join();
  bench::ReportSteps(out, timed, fast, 10, 2.0, "gpio ");
  bench::ReportSteps(out, timed, slow, 200, 2.0, "gpio ");
}

}  // namespace

int main(int argc, char** argv) {
  const int passes = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 50;
  const double window = argc > 2 ? std::atof(argv[2]) : 4.0;
  if (!bench::UseKeyPipe()) return 1;
  // The programs' menus go nowhere; the figures go to the real standard output.
  std::fflush(stdout);
  std::FILE* out = fdopen(dup(STDOUT_FILENO), "w");
  if (out == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) {
    std::perror("gpio_bench: standard output");
    return 1;
  }

  std::fprintf(out, "gpio backend on the fake GPIO chip, real clock\n");
  MonitoringPasses(out, false, passes);
  MonitoringPasses(out, true, passes);
  std::fflush(out);
  ScrollSteps(out, window);
  std::fclose(out);
  return 0;
}
