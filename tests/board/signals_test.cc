// SPDX-License-Identifier: MIT
// The signals' one order and names: D0-D7 first, so that a signal below E is
// also its data bit; the names the wiring settings, the messages and the
// waveform use.
#include "board/signals.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/pins.h"

namespace {

TEST(Signals, OneOrderWithItsNames) {
  const std::string expected[] = {"D0", "D1", "D2",    "D3",  "D4",  "D5",   "D6",
                                  "D7", "E",  "RS_DQ", "RST", "CLK", "DQ_IN"};
  ASSERT_EQ(std::size(expected), static_cast<std::size_t>(board::kSignalCount));
  for (int s = 0; s < board::kSignalCount; ++s) {
    EXPECT_EQ(board::SignalName(s), expected[s]) << "signal " << s;
  }
  EXPECT_STREQ(board::SignalName(-1), "?");
  EXPECT_STREQ(board::SignalName(board::kSignalCount), "?");
  for (int bit = 0; bit < 8; ++bit) {
    EXPECT_EQ(board::SignalName(board::DataSignal(bit)), "D" + std::to_string(bit));
    EXPECT_LT(board::DataSignal(bit), board::kE);
  }
  EXPECT_EQ(board::kDrivenSignals, 12) << "every signal but DQ_IN is on the connector";
}

TEST(Signals, TheWaveformNamesEachDrivenSignalOnce) {
  bool seen[board::kSignalCount] = {};
  for (int i = 0; i < sim::kWires; ++i) {
    const board::Signal s = sim::kWireSignals[static_cast<std::size_t>(i)];
    ASSERT_GE(s, 0);
    ASSERT_LT(s, board::kDrivenSignals) << "wire " << i;
    EXPECT_FALSE(seen[s]) << board::SignalName(s) << " twice";
    seen[s] = true;
    EXPECT_STREQ(sim::kWireNames[static_cast<std::size_t>(i)], board::SignalName(s));
  }
}

}  // namespace
