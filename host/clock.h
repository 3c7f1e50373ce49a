// SPDX-License-Identifier: MIT
// Time: the millisecond wait every timing in the system is made of, and the
// clock the simulated add-on times its models by.
//
// Two clocks: the real monotonic clock (default) and a virtual clock for
// tests, in which delay() advances virtual time and returns at once, so a test
// can check every wait of a sequence exactly and runs in no real time.
// A timeout the kernel keeps (a poll, an interrupted ioctl given up after a
// while) runs in real time whichever clock is in use, so it is measured on
// the real monotonic clock itself.
#pragma once

#include <cstdint>

// Returns after at least ms milliseconds (real time on the real clock),
// without burning a core; delay(0) returns at once. The idle work
// (host/idle_wait.h) runs at its start, inside the wait. An ending signal
// ends the program from inside it (host/ending_signals.h). In host/delay.cc.
void delay(std::uint16_t ms);

namespace host {

// Microseconds since the program started (or since the virtual clock was
// switched on), on the clock in use.
std::uint64_t NowMicros();

// The real monotonic clock (CLOCK_MONOTONIC), in nanoseconds and in
// milliseconds, whichever clock is in use.
std::uint64_t MonotonicNanos();
inline std::uint64_t MonotonicMillis() {
  return MonotonicNanos() / 1000000u;
}

// Switches to the virtual clock starting at time 0 (tests). Idempotent reset.
void UseVirtualClock();
// Moves virtual time forward (a test's "the user waits", or a delay on the
// virtual clock) and returns true; with the real clock in use, does nothing
// and returns false.
bool AdvanceVirtualClock(std::uint64_t us);

}  // namespace host
