// SPDX-License-Identifier: MIT
// How fast the tests' virtual clock runs the real drivers on the simulated
// board: thermopanel's monitoring passes (three DS1620 reads, the
// conversions, the LCD updates) with every delay() advancing virtual time
// and returning at once, counted per second of real time.
//
//   virtual_clock_bench [seconds]      (default 3)
//
// The sensor drifts with the board's time, so the LCD is rewritten as a long
// run would rewrite it. Goal: at least 10,000 passes per real second, with no
// protocol violation on the board.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/bench_support.h"
#include "host/clock.h"
#include "thermopanel/lcd_screen.h"
#include "thermopanel/refresh_pass.h"

int main(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;

  host::UseVirtualClock();
  const bench::Thermostat thermostat("drift");

  LcdScreen state;
  RefreshPass(state);
  long passes = 0;
  const std::uint64_t virtual0 = host::NowMicros();
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  auto now = start;
  while (now < end) {
    for (int i = 0; i < 100; ++i) RefreshPass(state);
    passes += 100;
    now = Clock::now();
  }
  const double real_s = std::chrono::duration<double>(now - start).count();
  const double virtual_s = (host::NowMicros() - virtual0) / 1e6;
  const std::size_t violations = thermostat.board().violations().size();
  const double rate = passes / real_s;
  std::printf(
      "virtual clock: %.0f monitoring passes per real second (%ld passes, %.0f s of board time "
      "in %.2f s; %zu violations; goal >= 10000) %s\n",
      rate, passes, virtual_s, real_s, violations,
      rate >= 10000 && violations == 0 ? "ok" : "MISSED");
  return violations == 0 ? 0 : 1;
}
