// delay() on the real monotonic clock, and the virtual clock of the tests.
//
// A real delay sleeps to an absolute deadline and spins only the last few
// tens of microseconds: the kernel wakes a sleeper some microseconds late, and
// a chain of 111 one-millisecond waits (one monitoring pass) would otherwise
// run several percent long. The spin margin adapts to the lateness this
// machine shows, so the CPU spent spinning stays small.
#include "host/clock.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

namespace {

bool g_virtual = false;
std::uint64_t g_virtual_us = 0;

std::uint64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

const std::uint64_t g_start_ns = MonotonicNs();

// Estimated wake-up lateness of an absolute sleep, in ns; the sleep aims this
// far ahead of the deadline and the rest is spun.
std::int64_t g_margin_ns = 60000;

void SleepUntil(std::uint64_t deadline_ns) {
  static const bool slack_set = [] {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    return true;
  }();
  (void)slack_set;
  const std::uint64_t aim = deadline_ns - static_cast<std::uint64_t>(g_margin_ns);
  if (MonotonicNs() < aim) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(aim / 1000000000u);
    ts.tv_nsec = static_cast<long>(aim % 1000000000u);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
    const std::int64_t late = static_cast<std::int64_t>(MonotonicNs() - aim);
    // Follow the lateness quickly upwards, slowly downwards.
    if (late > g_margin_ns) {
      g_margin_ns = (g_margin_ns + late) / 2;
    } else {
      g_margin_ns -= (g_margin_ns - late) / 16;
    }
    g_margin_ns = std::clamp<std::int64_t>(g_margin_ns, 2000, 200000);
  }
  while (MonotonicNs() < deadline_ns) {
  }
}

}  // namespace

void delay(std::uint16_t ms) {
  if (ms == 0) return;
  if (g_virtual) {
    g_virtual_us += static_cast<std::uint64_t>(ms) * 1000u;
    return;
  }
  SleepUntil(MonotonicNs() + static_cast<std::uint64_t>(ms) * 1000000u);
}

namespace host {

std::uint64_t NowMicros() {
  if (g_virtual) return g_virtual_us;
  return (MonotonicNs() - g_start_ns) / 1000u;
}

void UseVirtualClock() {
  g_virtual = true;
  g_virtual_us = 0;
}

bool VirtualClockActive() { return g_virtual; }

void AdvanceVirtualClock(std::uint64_t us) {
  if (g_virtual) g_virtual_us += us;
}

}  // namespace host
