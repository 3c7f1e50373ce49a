// SPDX-License-Identifier: MIT
// The choice of how early delay() wakes: the smallest margin whose mean
// excess lateness over the recent quiet wake-ups stays within the budget,
// one margin per range of wait lengths.
#include "host/wake_margin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using host::ChooseWakeMargin;
using host::QuietLatenessBound;
using host::WakeMargin;
using host::WakeMargins;

// The definition, computed directly: mean of max(0, min(s, cap) - m).
double MeanExcess(const std::vector<std::int64_t>& samples, std::int64_t m, std::int64_t cap) {
  double sum = 0;
  for (std::int64_t s : samples)
    sum += static_cast<double>(std::max<std::int64_t>(0, std::min(s, cap) - m));
  return sum / static_cast<double>(samples.size());
}

std::int64_t Choose(std::vector<std::int64_t> samples, std::int64_t budget, std::int64_t floor,
                    std::int64_t cap) {
  return ChooseWakeMargin(samples, budget, floor, cap);
}

struct Case {
  const char* name;
  std::vector<std::int64_t> samples;
  std::int64_t budget, floor, cap, margin;
};

class ChooseWakeMarginTest : public ::testing::TestWithParam<Case> {};

TEST_P(ChooseWakeMarginTest, WorkedExamples) {
  const Case& c = GetParam();
  EXPECT_EQ(Choose(c.samples, c.budget, c.floor, c.cap), c.margin);
}

INSTANTIATE_TEST_SUITE_P(
    ByHand, ChooseWakeMarginTest,
    ::testing::Values(
        // Always 20 us late: wake 18 us early, 2 us left over.
        Case{"AlwaysLateBySameAmount", {20000, 20000, 20000}, 2000, 2000, 150000, 18000},
        // (30 - m) / 2 <= 2 us.
        Case{"OneSampleAboveMargin", {10000, 30000}, 2000, 2000, 150000, 26000},
        // Top piece would need m >= 20 us, below the sample of 30: the next
        // piece gives (40 + 30 - 2m) / 4 <= 5, m = 25 us.
        Case{"TwoSamplesAboveMargin", {40000, 10000, 30000, 20000}, 5000, 0, 150000, 25000},
        // Never late: the floor.
        Case{"NeverLateGivesFloor", {0, 0, 0}, 2000, 2000, 150000, 2000},
        // A lateness of a whole millisecond counts as the cap.
        Case{"LatenessBeyondCapCountsAsCap", {1000000}, 2000, 2000, 150000, 148000},
        // No budget: the largest lateness, rounded so as never to exceed it.
        Case{"NoBudgetGivesLargestLateness", {10001, 10000}, 0, 0, 150000, 10001},
        // (20 - 2m) / 3 <= 3 needs m >= 5.5: rounded up to 6.
        Case{"FractionRoundedUp", {10, 10, 0}, 3, 0, 100, 6},
        // No samples: the cap.
        Case{"NoSamplesGivesCap", {}, 2000, 2000, 150000, 150000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChooseWakeMargin, IsTheSmallestMarginWithinBudgetOnRandomLateness) {
  std::mt19937_64 random(20240601);
  std::lognormal_distribution<double> lateness(std::log(18000.0), 0.5);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::int64_t> samples(1 + random() % 256);
    for (auto& s : samples) s = static_cast<std::int64_t>(lateness(random));
    if (round % 10 == 0) samples[0] = 5000000;  // a preempted wake-up
    const std::int64_t budget = 500 + static_cast<std::int64_t>(random() % 4000);
    const std::int64_t floor = 2000, cap = 150000;
    const std::int64_t m = Choose(samples, budget, floor, cap);
    ASSERT_GE(m, floor);
    ASSERT_LE(m, cap);
    EXPECT_LE(MeanExcess(samples, m, cap), static_cast<double>(budget)) << "round " << round;
    if (m > floor) {
      EXPECT_GT(MeanExcess(samples, m - 1, cap), static_cast<double>(budget))
          << "round " << round << ": a smaller margin would do";
    }
  }
}

TEST(WakeMarginWindow, FollowsTheRecentWakeUpsOnly) {
  WakeMargin margin;
  EXPECT_EQ(margin.margin_ns(), WakeMargin::kInitialNs);
  for (std::size_t i = 0; i + 1 < WakeMargin::kRechooseEvery; ++i) margin.Record(20000);
  EXPECT_EQ(margin.margin_ns(), WakeMargin::kInitialNs) << "chosen before enough wake-ups";
  margin.Record(20000);
  EXPECT_EQ(margin.margin_ns(), 20000 - WakeMargin::kBudgetNs);
  // A whole window of later wake-ups replaces the earlier ones.
  for (std::size_t i = 0; i < WakeMargin::kWindow; ++i) margin.Record(60000);
  EXPECT_EQ(margin.margin_ns(), 60000 - WakeMargin::kBudgetNs);
  // And the machine getting quicker brings the margin down again.
  for (std::size_t i = 0; i < WakeMargin::kWindow; ++i) margin.Record(5000);
  EXPECT_EQ(margin.margin_ns(), 5000 - WakeMargin::kBudgetNs);
}

TEST(QuietLatenessBound, TwiceTheEarliestQuarterPlusSlack) {
  struct Case {
    std::vector<std::int64_t> samples;
    std::int64_t cap, bound;
  };
  const std::int64_t slack = WakeMargin::kQuietSlackNs;
  for (const Case& c : std::vector<Case>{
           // The quarter's upper end of 4 samples is the smallest.
           {{40000, 20000, 30000, 25000}, 150000, 2 * 20000 + slack},
           // Of 8, the second smallest, whatever the rest.
           {{5000000, 21000, 5000000, 22000, 5000000, 5000000, 5000000, 5000000},
            150000,
            2 * 22000 + slack},
           {{20000}, 150000, 2 * 20000 + slack},
           // Never above the cap.
           {{100000, 100000}, 150000, 150000},
           {{}, 150000, 150000},
       }) {
    std::vector<std::int64_t> samples = c.samples;
    EXPECT_EQ(QuietLatenessBound(samples, c.cap), c.bound) << ::testing::PrintToString(c.samples);
  }
}

// Wake-ups held up by contention (another task on the processor, the host
// busy) are left out: the margin stays what the quiet ones call for, however
// many of the others there are, up to three quarters of the window.
TEST(WakeMarginWindow, ContentionDoesNotRaiseTheMargin) {
  struct Case {
    std::size_t contended_in_8;
    std::int64_t contended_ns;
  };
  for (const Case& c : std::vector<Case>{{0, 0},
                                         {1, 200000},
                                         {1, 5000000},
                                         {4, 80000},
                                         {4, 3000000},
                                         {6, 150000},
                                         {6, 1000000}}) {
    WakeMargin margin;
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int64_t> quiet(19000, 21000);
    for (std::size_t i = 0; i < WakeMargin::kWindow; ++i) {
      margin.Record(i % 8 < c.contended_in_8 ? c.contended_ns : quiet(random));
    }
    // What the quiet samples alone call for: about 21 us less the 2 us budget.
    EXPECT_GE(margin.margin_ns(), 17000) << c.contended_in_8 << " of 8 at " << c.contended_ns;
    EXPECT_LE(margin.margin_ns(), 21000) << c.contended_in_8 << " of 8 at " << c.contended_ns;
    EXPECT_LE(margin.quiet_bound_ns(), 2 * 21000 + WakeMargin::kQuietSlackNs);
  }
}

// Whatever the lateness, the margin stays between the floor and the quiet
// bound, and the bound within the cap; and the quiet wake-ups' mean excess
// over the margin stays within the budget.
TEST(WakeMarginWindow, StaysBoundedOnRandomLateness) {
  std::mt19937_64 random(99);
  std::lognormal_distribution<double> timer(std::log(22000.0), 0.3);
  std::exponential_distribution<double> held_up(1.0 / 2000000.0);
  for (int round = 0; round < 50; ++round) {
    WakeMargin margin;
    const double contended_share = static_cast<double>(round % 10) / 10.0;
    std::bernoulli_distribution contended(contended_share);
    std::vector<std::int64_t> window;
    for (std::size_t i = 0; i < 4 * WakeMargin::kWindow; ++i) {
      const auto late =
          static_cast<std::int64_t>(contended(random) ? held_up(random) : timer(random));
      margin.Record(late);
      window.push_back(late);
    }
    window.erase(window.begin(), window.end() - WakeMargin::kWindow);
    ASSERT_GE(margin.margin_ns(), WakeMargin::kFloorNs);
    ASSERT_LE(margin.margin_ns(), margin.quiet_bound_ns());
    ASSERT_LE(margin.quiet_bound_ns(), WakeMargin::kCapNs);
    std::vector<std::int64_t> quiet;
    for (std::int64_t s : window)
      if (s <= margin.quiet_bound_ns()) quiet.push_back(s);
    EXPECT_LE(MeanExcess(quiet, margin.margin_ns(), WakeMargin::kCapNs),
              static_cast<double>(WakeMargin::kBudgetNs))
        << "round " << round;
  }
}

TEST(WakeMargins, OneRangePerPowerOfTwoMilliseconds) {
  const std::pair<std::uint16_t, std::size_t> cases[] = {
      {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {10, 3}, {14, 3}, {16, 4}, {1000, 9}, {65535, 15}};
  for (const auto& [ms, range] : cases) EXPECT_EQ(WakeMargins::RangeOf(ms), range) << ms;
}

// The budget is a share of the wait, one share for the 1 ms waits and one
// for the longer: with the same lateness, a 10 ms wait wakes later (spins
// less) than a 1 ms wait at the same share; and each range learns from its
// own wake-ups only.
TEST(WakeMargins, EachRangeHasTheBudgetOfItsShortestWait) {
  struct Case {
    std::int64_t one_ms, longer;
    std::int64_t margin_1ms, margin_10ms, margin_2ms_at_40us;
  };
  for (const Case& c : std::vector<Case>{
           {1500, 1500, 20000 - 1500, 20000 - 8 * 1500, 40000 - 2 * 1500},
           {1500, 500, 20000 - 1500, 20000 - 8 * 500, 40000 - 2 * 500},
           {500, 4000, 20000 - 500, WakeMargin::kFloorNs, 40000 - 2 * 4000},
       }) {
    WakeMargins margins(c.one_ms, c.longer);
    for (std::size_t i = 0; i < WakeMargin::kWindow; ++i) {
      margins.For(1).Record(20000);
      margins.For(10).Record(20000);
      margins.For(1000).Record(20000);
    }
    EXPECT_EQ(margins.For(1).margin_ns(), c.margin_1ms) << c.one_ms << "/" << c.longer;
    EXPECT_EQ(margins.For(10).margin_ns(), c.margin_10ms) << c.one_ms << "/" << c.longer;
    EXPECT_EQ(margins.For(1000).margin_ns(), WakeMargin::kFloorNs);
    EXPECT_EQ(margins.For(2).margin_ns(), WakeMargin::kInitialNs) << "no wake-ups of 2 ms yet";
    for (std::size_t i = 0; i < WakeMargin::kWindow; ++i) margins.For(2).Record(40000);
    EXPECT_EQ(margins.For(2).margin_ns(), c.margin_2ms_at_40us);
    EXPECT_EQ(margins.For(1).margin_ns(), c.margin_1ms) << "another range's wake-ups";
  }
}

}  // namespace
