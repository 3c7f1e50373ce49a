// SPDX-License-Identifier: MIT
// delay() on the real monotonic clock, or on the virtual clock of the tests
// (host/clock.cc), where it only moves the time on.
//
// A real delay sleeps to an absolute time shortly before its deadline and
// spins the rest. The kernel wakes a sleeper some microseconds late (about
// 10 to 40 us on a virtual machine, even with the timer slack at 1 ns); a
// chain of 111 one-millisecond waits (one monitoring pass) would run 2 % long
// on plain sleeps. How early to wake is learnt from the wake-ups themselves,
// for each range of wait lengths and from the quiet wake-ups only
// (wake_margin.h), so that the spinning is no more than keeping the waits
// within a small share of their length takes.
#include "host/clock.h"

#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "host/ending_signals.h"
#include "host/idle_wait.h"
#include "host/wake_margin.h"

namespace {

#ifndef LPTDEMO_WAKE_BUDGET_PPM
#define LPTDEMO_WAKE_BUDGET_PPM host::WakeMargins::kOneMsPerMillion
#endif
#ifndef LPTDEMO_WAKE_BUDGET_LONGER_PPM
#define LPTDEMO_WAKE_BUDGET_LONGER_PPM host::WakeMargins::kLongerPerMillion
#endif
host::WakeMargins g_margins(LPTDEMO_WAKE_BUDGET_PPM, LPTDEMO_WAKE_BUDGET_LONGER_PPM);

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// A waking task preempts the one running on its processor only if its own
// slice is the shorter one; otherwise it waits for that task's slice (about
// 3 ms) to end, and a 1 ms wait comes out several times too long. Since Linux
// 6.12 a task may ask for a slice as short as 0.1 ms (sched_runtime of a fair
// policy), which a task that sleeps nearly all the time never uses up
// anyway; older kernels ignore the field.
// struct sched_attr of the kernel's ABI, first version (48 bytes); glibc
// has no declaration of it before 2.41.
struct SchedAttr {
  std::uint32_t size;
  std::uint32_t sched_policy;
  std::uint64_t sched_flags;
  std::int32_t sched_nice;
  std::uint32_t sched_priority;
  std::uint64_t sched_runtime;
  std::uint64_t sched_deadline;
  std::uint64_t sched_period;
};

void AskForShortSlice() {
  SchedAttr attr{};
  if (syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0) return;
  if (attr.sched_policy != SCHED_OTHER && attr.sched_policy != SCHED_BATCH) return;
  attr.size = sizeof attr;
  attr.sched_flags = 0;
  attr.sched_runtime = 100000;  // ns
  syscall(SYS_sched_setattr, 0, &attr, 0);
}

void PrepareThisThread() {
  // The default slack of 50 us lets the kernel fire the timer up to that much
  // late to batch wake-ups; the margin would have to cover it by spinning.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  AskForShortSlice();
}

// The wait of ms milliseconds ends at deadline_ns; its margin is that of
// waits of its length.
void SleepUntil(std::uint64_t deadline_ns, std::uint16_t ms) {
  static const bool prepared = (PrepareThisThread(), true);
  (void)prepared;
  host::WakeMargin& margin = g_margins.For(ms);
  const std::uint64_t aim = deadline_ns - static_cast<std::uint64_t>(margin.margin_ns());
  if (host::MonotonicNanos() < aim) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(aim / 1000000000u);
    ts.tv_nsec = static_cast<long>(aim % 1000000000u);
    // An ending signal breaks the sleep (its handler has no SA_RESTART) and
    // ends the program here; one that comes just before the sleep is seen
    // when this delay is over.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
      host::EndIfSignalled();
    }
    margin.Record(static_cast<std::int64_t>(host::MonotonicNanos() - aim));
  }
  while (host::MonotonicNanos() < deadline_ns) CpuRelax();
}

}  // namespace

void delay(std::uint16_t ms) {
  if (ms == 0) return;
  host::EndIfSignalled();
  const std::uint64_t deadline = host::MonotonicNanos() + static_cast<std::uint64_t>(ms) * 1000000u;
  host::AnnounceIdleWait(ms);  // inside the wait: it costs the caller no time
  if (host::AdvanceVirtualClock(static_cast<std::uint64_t>(ms) * 1000u)) return;
  SleepUntil(deadline, ms);
}
