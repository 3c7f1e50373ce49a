// delay() on the real monotonic clock, and the virtual clock of the tests.
//
// A real delay sleeps to an absolute time shortly before its deadline and
// spins the rest. The kernel wakes a sleeper some microseconds late (about
// 10 to 40 us on a virtual machine, even with the timer slack at 1 ns); a
// chain of 111 one-millisecond waits (one monitoring pass) would run 2 % long
// on plain sleeps. How early to wake is learnt from the wake-ups themselves
// (wake_margin.h), so that the spinning is no more than keeping the waits
// within a few microseconds takes.
#include "host/clock.h"

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

#include "host/wake_margin.h"

namespace {

bool g_virtual = false;
std::uint64_t g_virtual_us = 0;

std::uint64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(ts.tv_nsec);
}

const std::uint64_t g_start_ns = MonotonicNs();

host::WakeMargin g_margin;

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

void SleepUntil(std::uint64_t deadline_ns) {
  // The default slack of 50 us lets the kernel fire the timer up to that much
  // late to batch wake-ups; the margin would have to cover it by spinning.
  static const bool slack_set = [] {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    return true;
  }();
  (void)slack_set;
  const std::uint64_t aim = deadline_ns - static_cast<std::uint64_t>(g_margin.margin_ns());
  if (MonotonicNs() < aim) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(aim / 1000000000u);
    ts.tv_nsec = static_cast<long>(aim % 1000000000u);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
    g_margin.Record(static_cast<std::int64_t>(MonotonicNs() - aim));
  }
  while (MonotonicNs() < deadline_ns) CpuRelax();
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

bool VirtualClockActive() {
  return g_virtual;
}

void AdvanceVirtualClock(std::uint64_t us) {
  if (g_virtual) g_virtual_us += us;
}

}  // namespace host
