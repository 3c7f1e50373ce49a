// SPDX-License-Identifier: MIT
// The choice of how early delay() wakes: the smallest margin whose mean
// excess lateness over the recent wake-ups stays within the budget.
#include "host/wake_margin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using host::ChooseWakeMargin;
using host::WakeMargin;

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

}  // namespace
