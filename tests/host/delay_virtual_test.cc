// SPDX-License-Identifier: MIT
// delay() on the virtual clock: every wait advances virtual time by exactly
// its count and returns at once.
#include <gtest/gtest.h>

#include <vector>

#include "host/clock.h"

namespace {

TEST(VirtualDelay, EachCountAdvancesExactlyThatManyMilliseconds) {
  host::UseVirtualClock();
  // The virtual clock is the one in use: it moves when told, and only then.
  host::AdvanceVirtualClock(1);
  ASSERT_EQ(host::NowMicros(), 1u);
  host::UseVirtualClock();
  ASSERT_EQ(host::NowMicros(), 0u);
  // The counts the programs use, the extremes of the 16-bit count, and 0.
  const std::vector<std::uint16_t> counts = {1, 2, 5, 10, 250, 1000, 200, 0, 65535, 0, 1};
  std::uint64_t expected = 0;
  for (std::uint16_t ms : counts) {
    const std::uint64_t before = host::NowMicros();
    delay(ms);
    EXPECT_EQ(host::NowMicros() - before, ms * 1000ull) << "delay(" << ms << ")";
    expected += ms * 1000ull;
  }
  EXPECT_EQ(host::NowMicros(), expected);
}

TEST(VirtualDelay, SwitchingOnAgainRestartsAtZeroAndAdvanceAdds) {
  host::UseVirtualClock();
  delay(250);
  host::AdvanceVirtualClock(37);
  EXPECT_EQ(host::NowMicros(), 250037u);
  host::UseVirtualClock();
  EXPECT_EQ(host::NowMicros(), 0u);
  delay(0);
  EXPECT_EQ(host::NowMicros(), 0u);
}

}  // namespace
