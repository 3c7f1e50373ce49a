// SPDX-License-Identifier: MIT
// Time as the models measure it, and how a minimum interval is judged when
// the times come from a capture that samples the pins.
//
// The simulator's clock is exact: an interval it gives is the interval.
// A logic analyser only says that an edge it reports at t happened after the
// previous sample and no later than t, so an interval it measures as d lies
// between d - period and d + period. A minimum is held when even the
// shortest of those meets it, broken when even the longest does not, and
// otherwise the capture cannot tell.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

using Picoseconds = std::uint64_t;  // 2^64 ps is some 213 days

constexpr Picoseconds kPsPerNs = 1000;
constexpr Picoseconds kPsPerUs = 1000 * kPsPerNs;

enum class Verdict { kHeld, kBroken, kUndecided };

// An interval measured as `measured` against `minimum`, with edge times
// known to within `period` (0: exact).
constexpr Verdict JudgeAtLeast(Picoseconds measured, Picoseconds minimum, Picoseconds period) {
  if (measured >= minimum + period) return Verdict::kHeld;
  if (measured + period <= minimum) return Verdict::kBroken;
  return Verdict::kUndecided;
}

// An interval measured as `measured` against a maximum: broken when even
// the shortest it can have been exceeds it.
constexpr Verdict JudgeAtMost(Picoseconds measured, Picoseconds maximum, Picoseconds period) {
  if (measured + period <= maximum) return Verdict::kHeld;
  if (measured > maximum + period) return Verdict::kBroken;
  return Verdict::kUndecided;
}

// A duration for a message: whole microseconds as "N us" (all the
// simulator's clock has), else whole nanoseconds, else nanoseconds to one
// decimal (a 24 MHz sample is "41.7 ns"), and below 1 ns picoseconds.
std::string FormatDuration(Picoseconds d);

// A measured interval for a message, never rounded: "449.999 ns", "208.3
// ns", "200 ns", "3 us", "20 ps". A broken interval never reads as its limit.
std::string FormatMeasured(Picoseconds d);

}  // namespace sim
