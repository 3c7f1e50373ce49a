// SPDX-License-Identifier: MIT
// A long session on a drifting temperature: every kind of key, entries
// accepted and refused, and not one breach of the LCD's or the DS1620's
// protocol (the fixture fails the test on any).
#include <gtest/gtest.h>

#include <string>

#include "tests/thermopanel/thermopanel_run.h"

namespace thermotest {
namespace {

TEST_F(ThermopanelTest, LongSessionOnADriftingTemperature) {
  config().temperature = "drift";
  const char* const rounds[][2] = {
      {"1", "30\n"},  {"2", "15.5\n"}, {"4", ""},      {"1", "80\n"},   {"2", "abc\n"},
      {"2", "-40\n"}, {"3", ""},       {"1", "126\n"}, {"x", ""},       {"2", "10 35\n"},
      {"1", ""},      {"4", ""},       {"3", ""},      {"1", "-0.5\n"}, {"2", "-0.5\n"},
  };
  std::uint64_t t = Sec(5);
  for (int lap = 0; lap < 4; ++lap) {
    for (const auto& round : rounds) {
      keys().At(t, round[0]);
      if (round[1][0] != '\0') keys().At(t + Sec(3), round[1]);
      t += Sec(20);
    }
  }
  // Ends on the Celsius scale with the last round's -0.5, -0.5.
  LcdSample last;
  SampleAt(t, &last);
  keys().At(t + Sec(1), "0");
  ASSERT_EQ(Run(), 0);

  EXPECT_EQ(board().thermometer().state().th, -1);
  EXPECT_EQ(board().thermometer().state().tl, -1);
  EXPECT_EQ(last.line1, Line("Temp    TH=-0.5"));
  EXPECT_NE(last.line2.find("TL=-0.5"), std::string::npos) << last.line2;
  // "abc" and 126 in every lap; the "1" after "10 35" takes the pending 35.
  EXPECT_EQ(Count(out(), kRefusal), 8);
  // A pass every 111 ms or so for the whole session.
  EXPECT_GT(board().thermometer().state().transactions, 3u * (t / kQuietPassUs) / 2);
}

}  // namespace
}  // namespace thermotest
