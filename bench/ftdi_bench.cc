// SPDX-License-Identifier: MIT
// The ftdi backend on the real clock, through the fake libftdi
// (tests/support/ftdi_fake, linked in, so that this program's ftdi_* calls
// reach it): a thermopanel monitoring pass and a marquee scroll step, each as
// a ratio to its fixed waits, with the sim backend's pass measured beside it
// in the same run, and the USB transfers and bytes each one costs. The fake
// answers in this process; what a real FT232H adds (a USB round trip per
// status read) is worked out on paper in docs/ftdi.md from these counts.
//
//   ftdi_bench [passes] [seconds per scroll window]     (default 50 and 4)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <vector>

#include "bench/bench_support.h"
#include "bench/marquee_in_process.h"
#include "bench/monitoring_passes.h"
#include "port/backend_select.h"
#include "port/ftdi/ftdi_backend.h"
#include "simport/board_from_settings.h"
#include "simport/sim_backend.h"
#include "tests/support/ftdi_fake/ftdi_fake.h"
#include "thermopanel/lcd_screen.h"
#include "thermopanel/refresh_pass.h"

namespace {

simport::SimSettings Board() {
  simport::SimSettings c;
  c.view = "none";
  c.temperature = "23.5";
  return c;
}

std::unique_ptr<lpt::PortBackend> Backend(sim::Board* board) {
  if (board == nullptr) return lpt::MakeFtdiBackend(lpt::FtdiSettings{});
  return simport::MakeSimBackend(*board);
}

// "W transfers out (B bytes), R in (I bytes)" per `per`, "a pass".
void PrintTraffic(std::FILE* out, const ftdi_fake::Traffic& a, const ftdi_fake::Traffic& b,
                  double per, const char* what) {
  std::fprintf(out, ", %.1f USB transfers out (%.1f bytes) and %.1f in (%.1f bytes) %s",
               static_cast<double>(b.writes - a.writes) / per,
               static_cast<double>(b.bytes_out - a.bytes_out) / per,
               static_cast<double>(b.reads - a.reads) / per,
               static_cast<double>(b.bytes_in - a.bytes_in) / per, what);
}

void MonitoringPasses(std::FILE* out, bool ftdi, int passes) {
  ftdi_fake::Reset(Board(), {});
  std::optional<sim::Board> board;
  if (!ftdi) board.emplace(simport::MakeBoard(Board()));
  bench::StartThermostatOn(Backend(board ? &*board : nullptr));
  LcdScreen state;
  RefreshPass(state);  // the first: update and full redraw
  const ftdi_fake::Traffic before = ftdi_fake::Transfers();
  const std::vector<double> ms = bench::TimeMonitoringPasses(state, passes);
  const ftdi_fake::Traffic after = ftdi_fake::Transfers();
  lpt::SetPortBackend(nullptr);
  bench::PrintMonitoringPasses(out, ftdi ? "ftdi" : "sim", ms);
  if (ftdi) PrintTraffic(out, before, after, passes, "a pass");
  std::fprintf(out, "\n");
}

void ScrollSteps(std::FILE* out, double window) {
  ftdi_fake::Reset(Board(), {});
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
  ftdi_fake::Traffic a = ftdi_fake::Transfers();
  const bench::Window fast = bench::Measure(program_clock, window);
  ftdi_fake::Traffic b = ftdi_fake::Transfers();
  const double fast_steps = static_cast<double>(timed.ShiftsBetween(fast.from, fast.to).size());
  bench::TypeKeys("5");
  bench::SleepSeconds(0.1);
  bench::TypeKeys("200\n");
  bench::SleepSeconds(0.5);
  const ftdi_fake::Traffic c = ftdi_fake::Transfers();
  const bench::Window slow = bench::Measure(program_clock, std::max(window, 5.0));
  const ftdi_fake::Traffic d = ftdi_fake::Transfers();
  const double slow_steps = static_cast<double>(timed.ShiftsBetween(slow.from, slow.to).size());
  bench::TypeKeys("0");
  marquee.thread.join();
  bench::ReportSteps(out, timed, fast, 10, 2.0, "ftdi ");
  bench::ReportSteps(out, timed, slow, 200, 2.0, "ftdi ");
  for (const auto& [rate, steps, from, to] :
       {std::tuple{10, fast_steps, a, b}, std::tuple{200, slow_steps, c, d}}) {
    std::fprintf(out, "ftdi rate %4d: USB traffic", rate);
    if (steps > 0) PrintTraffic(out, from, to, steps, "a scroll step");
    std::fprintf(out, "\n");
  }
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
    std::perror("ftdi_bench: standard output");
    return 1;
  }

  std::fprintf(out, "ftdi backend on the fake libftdi, real clock\n");
  MonitoringPasses(out, false, passes);
  MonitoringPasses(out, true, passes);
  std::fflush(out);
  ScrollSteps(out, window);
  std::fclose(out);
  return 0;
}
