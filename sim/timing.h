// SPDX-License-Identifier: MIT
// Time as the models count it, and how an interval is judged against a
// data sheet's figure when the times come from a capture that samples the
// pins.
//
// The models count ticks of the clock that drives them: picoseconds in the
// simulator, the capture's own unit of time in lptcheck (1 fs to 100 s).
// The data sheets' figures are femtoseconds; each is turned into ticks once
// for the tick's length (the smallest whole number of ticks that meets it
// and the largest that does not exceed it), so that every interval is
// compared in whole ticks, exactly, whatever the unit.
//
// The simulator's clock is exact: an interval it gives is the interval.
// A logic analyser only says that an edge it reports at t happened after the
// previous sample and no later than t, so an interval it measures as d lies
// strictly between d - period and d + period. A minimum is held when even the
// shortest of those meets it, broken when even the longest does not, and
// otherwise the capture cannot tell.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace sim {

// A time or an interval in ticks (see above); 2^64 ticks are some 213 days
// at 1 ps and some 5.1 hours at 1 fs.
using Ticks = std::uint64_t;
// A length of time in femtoseconds: a data sheet's figure, a tick's length.
using Femtoseconds = std::uint64_t;

constexpr Femtoseconds kFsPerPs = 1000;
constexpr Femtoseconds kFsPerNs = 1000 * kFsPerPs;
constexpr Femtoseconds kFsPerUs = 1000 * kFsPerNs;
constexpr Femtoseconds kFsPerMs = 1000 * kFsPerUs;
// The simulator's tick.
constexpr Femtoseconds kSimulatorTickFs = kFsPerPs;

// The length of one tick, a power of ten of femtoseconds (1 fs to 100 s),
// and the conversions the models need from it.
class TickLength {
 public:
  constexpr TickLength() : TickLength(kSimulatorTickFs) {}
  constexpr explicit TickLength(Femtoseconds fs)
      : fs_(fs == 0 ? 1 : fs),
        ticks_per_us_(fs_ <= kFsPerUs ? kFsPerUs / fs_ : 0),
        us_per_tick_(fs_ > kFsPerUs ? fs_ / kFsPerUs : 0) {}

  constexpr Femtoseconds fs() const { return fs_; }
  // The microsecond a tick falls in (whole microseconds are what the
  // board's violations and the DS1620's registers are dated by).
  constexpr std::uint64_t Microseconds(Ticks t) const {
    if (ticks_per_us_ != 0) return t / ticks_per_us_;
    return t > kMaxTicks / us_per_tick_ ? kMaxTicks : t * us_per_tick_;
  }
  // The tick a whole microsecond starts at (the latest tick when beyond).
  constexpr Ticks FromMicroseconds(std::uint64_t us) const {
    if (ticks_per_us_ != 0) return us > kMaxTicks / ticks_per_us_ ? kMaxTicks : us * ticks_per_us_;
    return us / us_per_tick_;
  }
  // The fewest ticks that are at least `figure`, and the most that are at
  // most it.
  constexpr Ticks Ceil(Femtoseconds figure) const {
    return figure / fs_ + (figure % fs_ != 0 ? 1 : 0);
  }
  constexpr Ticks Floor(Femtoseconds figure) const { return figure / fs_; }

 private:
  static constexpr Ticks kMaxTicks = std::numeric_limits<Ticks>::max();
  Femtoseconds fs_;
  std::uint64_t ticks_per_us_;  // 0 for ticks longer than 1 us
  std::uint64_t us_per_tick_;   // 0 for ticks of 1 us or less
};

enum class Verdict { kHeld, kBroken, kUndecided };

// A figure in whole ticks: the fewest that meet it and the most that do not
// exceed it (equal when the figure is a whole number of ticks).
struct TickFigure {
  Ticks ceil = 0;
  Ticks floor = 0;
};

constexpr TickFigure InTicks(Femtoseconds figure, const TickLength& tick) {
  return {tick.Ceil(figure), tick.Floor(figure)};
}

// An interval measured as `measured` ticks against a minimum, with edge
// times known to within `period` ticks (0: exact). Held when the shortest
// it can have been meets the figure, broken when even the longest falls
// short (exact: when it is under the figure). No sum can overflow.
constexpr Verdict JudgeAtLeast(Ticks measured, TickFigure minimum, Ticks period) {
  if (measured >= period && measured - period >= minimum.ceil) return Verdict::kHeld;
  if (measured <= minimum.floor && minimum.floor - measured >= period) return Verdict::kBroken;
  return Verdict::kUndecided;
}

// An interval measured as `measured` against a maximum: held when the
// longest it can have been is within it, broken when even the shortest
// exceeds it. Sampled, the interval is longer than measured - period, so
// measured - period at the figure is already beyond it; exact, it is
// broken when over the figure.
constexpr Verdict JudgeAtMost(Ticks measured, TickFigure maximum, Ticks period) {
  if (measured <= maximum.floor && maximum.floor - measured >= period) return Verdict::kHeld;
  if (period == 0 ? measured > maximum.floor
                  : measured >= period && measured - period >= maximum.ceil) {
    return Verdict::kBroken;
  }
  return Verdict::kUndecided;
}

// A duration of `d` ticks of `tick_fs` femtoseconds for a message: whole
// microseconds as "N us", else whole nanoseconds, else nanoseconds to one
// decimal (a 24 MHz sample is "41.7 ns"); below 1 ns whole picoseconds,
// picoseconds to one decimal, and below 1 ps femtoseconds.
std::string FormatDuration(Ticks d, Femtoseconds tick_fs);

// A measured interval for a message, never rounded: "449.999 ns", "208.3
// ns", "200 ns", "3 us", "20 ps", "12.345 ps", "999 fs", "0 ns". A broken
// interval never reads as its limit.
std::string FormatMeasured(Ticks d, Femtoseconds tick_fs);

// `d` ticks in `unit_fs` units, exactly, with at least `min_decimals`
// decimals and no trailing zeros beyond them ("749.999999999 ms").
std::string FormatInUnit(Ticks d, Femtoseconds tick_fs, Femtoseconds unit_fs, int min_decimals);

}  // namespace sim
