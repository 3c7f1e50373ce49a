// SPDX-License-Identifier: MIT
// How closely delay() keeps the system's fixed waits on this machine, and
// what waiting costs: the figures of the delay goals, on the real clock.
//
//   delay_bench [seconds]      (default 6: half monitoring passes, half scroll steps)
//
// A monitoring pass of thermopanel waits 111 times 1 ms; a scroll step of
// marquee at rate 10 waits four times 1 ms and once 10 ms (14 ms). Each
// figure is printed with its goal.
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/clock.h"

namespace {

std::int64_t NowNs() {
  return static_cast<std::int64_t>(host::MonotonicNanos());
}

std::int64_t CpuNs() {
  rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  auto ns = [](const timeval& tv) {
    return static_cast<std::int64_t>(tv.tv_sec) * 1000000000 + tv.tv_usec * 1000;
  };
  return ns(ru.ru_utime) + ns(ru.ru_stime);
}

struct Waits {
  std::vector<double> overshoot_us;  // each delay: elapsed - count
  double shortest_ratio = 1e9;       // each delay: elapsed / count, smallest

  // One timed delay.
  void Delay(std::uint16_t ms) {
    const std::int64_t start = NowNs();
    delay(ms);
    const std::int64_t elapsed = NowNs() - start;
    const double want = ms * 1e6;
    overshoot_us.push_back((elapsed - want) / 1e3);
    shortest_ratio = std::min(shortest_ratio, elapsed / want);
  }
};

// Ratios of whole chains of waits to the sum of their counts.
struct Chains {
  std::vector<double> ratios;
  void Add(std::int64_t elapsed_ns, double want_ms) {
    ratios.push_back(elapsed_ns / (want_ms * 1e6));
  }
  double Mean() const {
    double sum = 0;
    for (double r : ratios) sum += r;
    return sum / static_cast<double>(ratios.size());
  }
  double Median() const {
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
  double Worst() const { return *std::max_element(ratios.begin(), ratios.end()); }
};

const char* Verdict(bool ok) {
  return ok ? "ok" : "MISSED";
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 6.0;
  const int passes = std::max(1, static_cast<int>(seconds / 2 / 0.111));
  const int steps = std::max(1, static_cast<int>(seconds / 2 / 0.014));

  Waits waits;
  Chains pass, step;
  for (int i = 0; i < 3; ++i) delay(1);  // let the wake-up estimate settle

  const std::int64_t cpu_start = CpuNs();
  const std::int64_t wall_start = NowNs();
  for (int p = 0; p < passes; ++p) {
    const std::int64_t start = NowNs();
    for (int i = 0; i < 111; ++i) waits.Delay(1);
    pass.Add(NowNs() - start, 111);
  }
  for (int s = 0; s < steps; ++s) {
    const std::int64_t start = NowNs();
    for (int i = 0; i < 4; ++i) waits.Delay(1);
    waits.Delay(10);
    step.Add(NowNs() - start, 14);
  }
  const double cpu_share =
      static_cast<double>(CpuNs() - cpu_start) / static_cast<double>(NowNs() - wall_start);

  std::vector<double> over = waits.overshoot_us;
  std::sort(over.begin(), over.end());
  double mean = 0;
  for (double o : over) mean += o;
  mean /= static_cast<double>(over.size());
  const double median = over[over.size() / 2];
  const double p99 = over[over.size() * 99 / 100];
  const auto late = over.end() - std::upper_bound(over.begin(), over.end(), 200.0);

  // The mean carries the wake-ups that came late because the machine ran
  // something else (another process, the host of a virtual machine); the
  // median shows what delay itself achieves.
  std::printf(
      "delay: monitoring pass, 111 x delay(1), ratio to 111 ms: mean %.4f, median %.4f, worst %.4f "
      "(%zu passes; goal <= 1.005) %s\n",
      pass.Mean(), pass.Median(), pass.Worst(), pass.ratios.size(), Verdict(pass.Mean() <= 1.005));
  std::printf(
      "delay: scroll step, 4 x delay(1) + delay(10), ratio to 14 ms: mean %.4f, median %.4f, worst "
      "%.4f (%zu steps; goal <= 1.005) %s\n",
      step.Mean(), step.Median(), step.Worst(), step.ratios.size(), Verdict(step.Mean() <= 1.005));
  std::printf("delay: CPU while waiting: %.2f %% of one core (goal <= 2 %%) %s\n", cpu_share * 100,
              Verdict(cpu_share <= 0.02));
  std::printf("delay: shortest single delay, ratio to its count: %.6f (goal >= 1) %s\n",
              waits.shortest_ratio, Verdict(waits.shortest_ratio >= 1.0));
  std::printf(
      "delay: overshoot per delay: mean %.1f us, median %.1f us, p99 %.1f us, max %.1f us, %td of "
      "%zu over 200 us\n",
      mean, median, p99, over.back(), late, over.size());
  return 0;
}
