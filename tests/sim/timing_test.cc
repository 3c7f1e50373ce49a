// SPDX-License-Identifier: MIT
// An interval in whole ticks judged against a data sheet's figure in
// femtoseconds, on an exact clock and against a capture's sample period:
// held, broken, or not decidable; and how intervals read in messages.
#include "sim/timing.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using sim::Femtoseconds;
using sim::JudgeAtLeast;
using sim::JudgeAtMost;
using sim::kFsPerNs;
using sim::kFsPerPs;
using sim::kFsPerUs;
using sim::TickLength;
using sim::Ticks;
using sim::Verdict;

constexpr Ticks kMaxTicks = std::numeric_limits<Ticks>::max();

struct Case {
  Ticks measured;
  Femtoseconds figure;
  Femtoseconds tick_fs;
  Ticks period;
  Verdict verdict;
};

TEST(Timing, MinimumInTicks) {
  const Case kCases[] = {
      // The simulator's exact picosecond clock: a whole microsecond meets
      // any figure below it; the same microsecond breaks it.
      {1000000, 450 * kFsPerNs, kFsPerPs, 0, Verdict::kHeld},
      {0, 450 * kFsPerNs, kFsPerPs, 0, Verdict::kBroken},
      {450000, 450 * kFsPerNs, kFsPerPs, 0, Verdict::kHeld},
      {449999, 450 * kFsPerNs, kFsPerPs, 0, Verdict::kBroken},
      // 1 us sampling in picoseconds: one sample could be 0 to 2 us.
      {1000000, 450 * kFsPerNs, kFsPerPs, 1000000, Verdict::kUndecided},
      {2000000, 450 * kFsPerNs, kFsPerPs, 1000000, Verdict::kHeld},
      {0, 450 * kFsPerNs, kFsPerPs, 1000000, Verdict::kUndecided},
      // 41.667 ns (24 MHz) at 1 ps: 200 ns measured is at most 242 ns.
      {200000, 450 * kFsPerNs, kFsPerPs, 41667, Verdict::kBroken},
      {500000, 450 * kFsPerNs, kFsPerPs, 41667, Verdict::kHeld},
      {480000, 450 * kFsPerNs, kFsPerPs, 41667, Verdict::kUndecided},
      {491667, 450 * kFsPerNs, kFsPerPs, 41667, Verdict::kHeld},
      {491666, 450 * kFsPerNs, kFsPerPs, 41667, Verdict::kUndecided},
      {408333, 450 * kFsPerNs, kFsPerPs, 41667, Verdict::kBroken},
      {408334, 450 * kFsPerNs, kFsPerPs, 41667, Verdict::kUndecided},
      // Femtoseconds: exact to the unit, at the figure and one unit short.
      {450000000, 450 * kFsPerNs, 1, 0, Verdict::kHeld},
      {449999999, 450 * kFsPerNs, 1, 0, Verdict::kBroken},
      {45000000, 450 * kFsPerNs, 10, 0, Verdict::kHeld},
      {44999999, 450 * kFsPerNs, 10, 0, Verdict::kBroken},
      {4500000, 450 * kFsPerNs, 100, 0, Verdict::kHeld},
      {4499999, 450 * kFsPerNs, 100, 0, Verdict::kBroken},
      // ... and sampled: held from figure + period, broken to figure - period.
      {450000003, 450 * kFsPerNs, 1, 3, Verdict::kHeld},
      {450000002, 450 * kFsPerNs, 1, 3, Verdict::kUndecided},
      {449999997, 450 * kFsPerNs, 1, 3, Verdict::kBroken},
      {449999998, 450 * kFsPerNs, 1, 3, Verdict::kUndecided},
      // A figure that is no whole number of ticks: 450 ns in 1 us units is
      // met by 1 tick and broken by 0; sampled by the unit, 2 ticks hold
      // and 0 cannot be told (it may have been almost 1 us).
      {1, 450 * kFsPerNs, kFsPerUs, 0, Verdict::kHeld},
      {0, 450 * kFsPerNs, kFsPerUs, 0, Verdict::kBroken},
      {2, 450 * kFsPerNs, kFsPerUs, 1, Verdict::kHeld},
      {1, 450 * kFsPerNs, kFsPerUs, 1, Verdict::kUndecided},
      {0, 450 * kFsPerNs, kFsPerUs, 1, Verdict::kUndecided},
      // 10 ns in 100 s units: 1 ns units on the other side, 37 us execution
      // time in 1 ns units sampled every 1 us.
      {38000, 37 * kFsPerUs, kFsPerNs, 1000, Verdict::kHeld},
      {37999, 37 * kFsPerUs, kFsPerNs, 1000, Verdict::kUndecided},
      {36000, 37 * kFsPerUs, kFsPerNs, 1000, Verdict::kBroken},
      // Times near 2^64: no sum wraps.
      {kMaxTicks, 450 * kFsPerNs, 1, kMaxTicks, Verdict::kUndecided},
      {kMaxTicks, 450 * kFsPerNs, 1, 0, Verdict::kHeld},
      {0, 450 * kFsPerNs, 1, kMaxTicks, Verdict::kUndecided},
      {kMaxTicks - 1, kMaxTicks, 1, 0, Verdict::kBroken},
  };
  for (const Case& k : kCases) {
    const TickLength tick(k.tick_fs);
    EXPECT_EQ(JudgeAtLeast(k.measured, sim::InTicks(k.figure, tick), k.period), k.verdict)
        << k.measured << " ticks of " << k.tick_fs << " fs against " << k.figure
        << " fs at a period of " << k.period;
  }
}

// A maximum: held when the longest the interval can have been is within
// it; broken when even the shortest exceeds it.
TEST(Timing, MaximumInTicks) {
  const Case kCases[] = {
      {150000, 150 * kFsPerNs, kFsPerPs, 0, Verdict::kHeld},
      {150001, 150 * kFsPerNs, kFsPerPs, 0, Verdict::kBroken},
      {150000000, 150 * kFsPerNs, 1, 0, Verdict::kHeld},
      {150000001, 150 * kFsPerNs, 1, 0, Verdict::kBroken},
      {15000000, 150 * kFsPerNs, 10, 0, Verdict::kHeld},
      {15000001, 150 * kFsPerNs, 10, 0, Verdict::kBroken},
      {149999995, 150 * kFsPerNs, 1, 5, Verdict::kHeld},
      {149999996, 150 * kFsPerNs, 1, 5, Verdict::kUndecided},
      // Sampled, the interval is longer than measured - period: 150 ns + 5
      // measured is more than 150 ns, 150 ns + 4 may be 149.999999 ns.
      {150000004, 150 * kFsPerNs, 1, 5, Verdict::kUndecided},
      {150000005, 150 * kFsPerNs, 1, 5, Verdict::kBroken},
      {150000006, 150 * kFsPerNs, 1, 5, Verdict::kBroken},
      // 150 ns in 1 us units: 0 ticks hold, 1 tick breaks exactly; sampled
      // by the unit, 2 ticks are at least 1 us: broken.
      {0, 150 * kFsPerNs, kFsPerUs, 0, Verdict::kHeld},
      {1, 150 * kFsPerNs, kFsPerUs, 0, Verdict::kBroken},
      {1, 150 * kFsPerNs, kFsPerUs, 1, Verdict::kUndecided},
      {2, 150 * kFsPerNs, kFsPerUs, 1, Verdict::kBroken},
      {kMaxTicks, 150 * kFsPerNs, 1, kMaxTicks, Verdict::kUndecided},
      {kMaxTicks, 150 * kFsPerNs, 1, 0, Verdict::kBroken},
  };
  for (const Case& k : kCases) {
    const TickLength tick(k.tick_fs);
    EXPECT_EQ(JudgeAtMost(k.measured, sim::InTicks(k.figure, tick), k.period), k.verdict)
        << k.measured << " ticks of " << k.tick_fs << " fs against " << k.figure
        << " fs at a period of " << k.period;
  }
}

TEST(Timing, TicksAndMicroseconds) {
  EXPECT_EQ(TickLength(kFsPerPs).Microseconds(2999999), 2u);
  EXPECT_EQ(TickLength(1).Microseconds(3000000000), 3u);
  EXPECT_EQ(TickLength(100 * kFsPerUs * 1000).Microseconds(3), 300000u);  // 100 ms units
  EXPECT_EQ(TickLength(kFsPerPs).FromMicroseconds(7), 7000000u);
  EXPECT_EQ(TickLength(1).FromMicroseconds(kMaxTicks), kMaxTicks);  // the latest, not wrapped
  EXPECT_EQ(TickLength(1000 * kFsPerUs * 1000 * 100).Microseconds(kMaxTicks), kMaxTicks);
}

TEST(Timing, DurationsInTheirWholeUnit) {
  EXPECT_EQ(sim::FormatDuration(0, kFsPerPs), "0 us");
  EXPECT_EQ(sim::FormatDuration(3000000, kFsPerPs), "3 us");
  EXPECT_EQ(sim::FormatDuration(200, kFsPerNs), "200 ns");
  EXPECT_EQ(sim::FormatDuration(41667, kFsPerPs), "41.7 ns");
  EXPECT_EQ(sim::FormatDuration(417, 100 * kFsPerPs), "41.7 ns");
  EXPECT_EQ(sim::FormatDuration(20, kFsPerPs), "20 ps");
  EXPECT_EQ(sim::FormatDuration(12500, 1), "12.5 ps");
  EXPECT_EQ(sim::FormatDuration(125, 100), "12.5 ps");
  EXPECT_EQ(sim::FormatDuration(999, 1), "999 fs");
  EXPECT_EQ(sim::FormatDuration(37 * kFsPerUs, 1), "37 us");
  // Rounding to 1000.0 of a unit carries into the next: 999.96 ns is 1 us,
  // 999.96 ps 1 ns; 999.94 stays in its unit, and 1000.5 ns is no carry.
  EXPECT_EQ(sim::FormatDuration(9999601, 100), "1 us");
  EXPECT_EQ(sim::FormatDuration(99996, 10), "1 ns");
  EXPECT_EQ(sim::FormatDuration(99994, 10), "999.9 ps");
  EXPECT_EQ(sim::FormatDuration(9999401, 100), "999.9 ns");
  EXPECT_EQ(sim::FormatDuration(10005, 100 * kFsPerPs), "1000.5 ns");
}

// A measured interval as measured: two edges at one time are "0 ns" (not
// "0 us", which reads as a microsecond clock's rounding), and an interval
// one unit short of a limit never reads as the limit, whatever the unit.
TEST(Timing, MeasuredIntervalsAsMeasured) {
  EXPECT_EQ(sim::FormatMeasured(0, kFsPerPs), "0 ns");
  EXPECT_EQ(sim::FormatMeasured(0, 1), "0 ns");
  EXPECT_EQ(sim::FormatMeasured(3000000, kFsPerPs), "3 us");
  EXPECT_EQ(sim::FormatMeasured(3, kFsPerUs), "3 us");
  EXPECT_EQ(sim::FormatMeasured(449999, kFsPerPs), "449.999 ns");
  EXPECT_EQ(sim::FormatMeasured(449999999, 1), "449.999999 ns");
  EXPECT_EQ(sim::FormatMeasured(44999999, 10), "449.99999 ns");
  EXPECT_EQ(sim::FormatMeasured(4500001, 100), "450.0001 ns");
  EXPECT_EQ(sim::FormatMeasured(20, kFsPerPs), "20 ps");
  EXPECT_EQ(sim::FormatMeasured(12345, 1), "12.345 ps");
  EXPECT_EQ(sim::FormatMeasured(7, 1), "7 fs");
  EXPECT_EQ(sim::FormatMeasured(70, 10), "700 fs");
  // Wider than 64 bits of femtoseconds: exact all the same.
  EXPECT_EQ(sim::FormatMeasured(kMaxTicks, 100 * kFsPerUs * 1000 * 1000),
            "1844674407370955161500000000 us");
  EXPECT_EQ(sim::FormatInUnit(749999999999, kFsPerPs, 1000 * kFsPerUs, 3), "749.999999999 ms");
  EXPECT_EQ(sim::FormatInUnit(400000, kFsPerUs, 1000 * kFsPerUs, 3), "400.000 ms");
  EXPECT_EQ(sim::FormatInUnit(749999999999999, 1, 1000 * kFsPerUs, 3), "749.999999999999 ms");
}

}  // namespace
