// SPDX-License-Identifier: MIT
// The clock in use: the real monotonic clock from the program's start, or
// the virtual clock of the tests. delay() is host/delay.cc's.
#include "host/clock.h"

#include <time.h>

namespace {

bool g_virtual = false;
std::uint64_t g_virtual_us = 0;

const std::uint64_t g_start_ns = host::MonotonicNanos();

}  // namespace

namespace host {

std::uint64_t MonotonicNanos() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(ts.tv_nsec);
}

std::uint64_t NowMicros() {
  if (g_virtual) return g_virtual_us;
  return (host::MonotonicNanos() - g_start_ns) / 1000u;
}

void UseVirtualClock() {
  g_virtual = true;
  g_virtual_us = 0;
}

bool AdvanceVirtualClock(std::uint64_t us) {
  if (!g_virtual) return false;
  g_virtual_us += us;
  return true;
}

}  // namespace host
