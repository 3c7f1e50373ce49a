// SPDX-License-Identifier: MIT
// A minimum interval judged against an exact clock and against a capture's
// sample period: held, broken, or not decidable.
#include "sim/timing.h"

#include <gtest/gtest.h>

namespace {

using sim::JudgeAtLeast;
using sim::kPsPerNs;
using sim::kPsPerUs;
using sim::Verdict;

TEST(Timing, MinimumAgainstSamplePeriod) {
  const struct {
    sim::Picoseconds measured, minimum, period;
    Verdict verdict;
  } kCases[] = {
      // The simulator's exact clock: a whole microsecond meets any figure
      // below it; the same microsecond breaks it.
      {kPsPerUs, 450 * kPsPerNs, 0, Verdict::kHeld},
      {0, 450 * kPsPerNs, 0, Verdict::kBroken},
      {450 * kPsPerNs, 450 * kPsPerNs, 0, Verdict::kHeld},
      {449 * kPsPerNs, 450 * kPsPerNs, 0, Verdict::kBroken},
      // 1 us sampling: one sample could be 0 to 2 us, two samples 1 to 3.
      {kPsPerUs, 450 * kPsPerNs, kPsPerUs, Verdict::kUndecided},
      {2 * kPsPerUs, 450 * kPsPerNs, kPsPerUs, Verdict::kHeld},
      {0, 450 * kPsPerNs, kPsPerUs, Verdict::kUndecided},
      // 41.667 ns (24 MHz): 200 ns measured is at most 242 ns: broken.
      {200 * kPsPerNs, 450 * kPsPerNs, 41667, Verdict::kBroken},
      {500 * kPsPerNs, 450 * kPsPerNs, 41667, Verdict::kHeld},
      {480 * kPsPerNs, 450 * kPsPerNs, 41667, Verdict::kUndecided},
      // Execution times against a coarse capture.
      {40 * kPsPerUs, 37 * kPsPerUs, kPsPerUs, Verdict::kHeld},
      {35 * kPsPerUs, 37 * kPsPerUs, kPsPerUs, Verdict::kBroken},
      {37 * kPsPerUs, 37 * kPsPerUs, kPsPerUs, Verdict::kUndecided},
  };
  for (const auto& k : kCases) {
    EXPECT_EQ(JudgeAtLeast(k.measured, k.minimum, k.period), k.verdict)
        << k.measured << " ps against " << k.minimum << " ps at a period of " << k.period;
  }
}

TEST(Timing, DurationsInTheirWholeUnit) {
  EXPECT_EQ(sim::FormatDuration(0), "0 us");
  EXPECT_EQ(sim::FormatDuration(3 * kPsPerUs), "3 us");
  EXPECT_EQ(sim::FormatDuration(200 * kPsPerNs), "200 ns");
  EXPECT_EQ(sim::FormatDuration(41667), "41.7 ns");
  EXPECT_EQ(sim::FormatDuration(20), "20 ps");
}

// A measured interval as measured: two edges at one time are "0 ns" (not
// "0 us", which reads as a microsecond clock's rounding), and a figure one
// unit short of a limit never reads as the limit.
TEST(Timing, MeasuredIntervalsAsMeasured) {
  EXPECT_EQ(sim::FormatMeasured(0), "0 ns");
  EXPECT_EQ(sim::FormatMeasured(3 * kPsPerUs), "3 us");
  EXPECT_EQ(sim::FormatMeasured(450 * kPsPerNs - 1), "449.999 ns");
  EXPECT_EQ(sim::FormatMeasured(20), "20 ps");
}

}  // namespace
