// SPDX-License-Identifier: MIT
// Setting TH and TL from the console, on both scales, and the entries that
// are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/param_name.h"
#include "tests/thermopanel/thermopanel_run.h"

namespace thermotest {
namespace {

// The first look at the keyboard after time t, or 0 when there is none.
std::uint64_t FirstPollAfter(const std::vector<std::uint64_t>& polls, std::uint64_t t) {
  for (std::uint64_t when : polls) {
    if (when > t) return when;
  }
  return 0;
}

TEST_F(ThermopanelTest, SetpointsAreWrittenToTheChipAndRedrawn) {
  TypeSetpoints(Sec(2), "30", "20");
  LcdSample shown;
  SampleAt(Sec(6), &shown);
  keys().At(Sec(7), "0");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(board().thermometer().state().th, 60);
  EXPECT_EQ(board().thermometer().state().tl, 40);
  EXPECT_EQ(shown.line1, Line("Temp    TH=30.0"));
  EXPECT_EQ(shown.line2, Line("23.5    TL=20.0"));
  EXPECT_EQ(Count(out(), "\nHigh setpoint (in degrees C) "), 1);
  EXPECT_EQ(Count(out(), "\nLow setpoint (in degrees C) "), 1);
  EXPECT_EQ(Count(out(), kRefusal), 0);
}

TEST_F(ThermopanelTest, FahrenheitScaleForDisplayAndEntry) {
  TypeSetpoints(Sec(2), "30", "20");
  LcdSample in_fahrenheit, entered_in_fahrenheit, back_in_celsius;
  keys().At(Sec(5), "4");
  SampleAt(Sec(7), &in_fahrenheit);
  keys().At(Sec(8), "1").At(Sec(9), "78\n").At(Sec(10), "2").At(Sec(11), "0\n");
  SampleAt(Sec(13), &entered_in_fahrenheit);
  keys().At(Sec(14), "3");
  SampleAt(Sec(16), &back_in_celsius);
  keys().At(Sec(17), "0");
  ASSERT_EQ(Run(), 0);

  EXPECT_EQ(in_fahrenheit.line1, Line("Temp    TH=86.0"));
  EXPECT_EQ(in_fahrenheit.line2, Line("74.3    TL=68.0"));
  // 78 F is 25.56 C, truncated to count 51 (25.5 C, 77.9 F); 0 F gives -35.
  EXPECT_EQ(board().thermometer().state().th, 51);
  EXPECT_EQ(board().thermometer().state().tl, -35);
  EXPECT_EQ(entered_in_fahrenheit.line1, Line("Temp    TH=77.9"));
  EXPECT_EQ(entered_in_fahrenheit.line2, Line("74.3    TL=0.5"));
  EXPECT_EQ(back_in_celsius.line1, Line("Temp    TH=25.5"));
  EXPECT_EQ(back_in_celsius.line2, Line("23.5    TL=-17.5"));
  EXPECT_EQ(Count(out(), "\nHigh setpoint (in degrees F) "), 1);
  EXPECT_EQ(Count(out(), "\nLow setpoint (in degrees F) "), 1);
}

// One TH entry typed on a scale; the count the chip then holds, or a refusal.
struct EntryCase {
  bool fahrenheit;
  const char* typed;
  std::optional<int> count;
};

void PrintTo(const EntryCase& c, std::ostream* os) {
  *os << (c.fahrenheit ? "F " : "C ") << c.typed;
}

class EntryTest : public ThermopanelTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTest, AcceptsOrRefuses) {
  const EntryCase& c = GetParam();
  // A TH no entry of the table gives, so that a refusal shows.
  TypeSetpoints(Sec(2), "12", "11");
  if (c.fahrenheit) keys().At(Sec(5), "4");
  keys().At(Sec(6), "1").At(Sec(7), std::string(c.typed) + "\n");
  LcdSample before, after;
  SampleAt(Sec(6), &before);
  SampleAt(Sec(12), &after);
  keys().At(Sec(13), "0");
  ASSERT_EQ(Run(), 0);
  if (c.count) {
    EXPECT_EQ(board().thermometer().state().th, *c.count);
    EXPECT_EQ(Count(out(), kRefusal), 0);
    const std::string text = c.fahrenheit ? FahrenheitText(*c.count) : CelsiusText(*c.count);
    EXPECT_EQ(after.line1, Line("Temp    TH=" + text));
  } else {
    EXPECT_EQ(board().thermometer().state().th, 24);
    EXPECT_EQ(Count(out(), kRefusal), 1);
    EXPECT_EQ(after.line1, before.line1);
    EXPECT_EQ(after.instructions, before.instructions);
    EXPECT_EQ(after.characters, before.characters);
  }
}

std::string TypedName(const ::testing::TestParamInfo<EntryCase>& info) {
  return testsupport::ParamName(std::string("typed ") + info.param.typed);
}

INSTANTIATE_TEST_SUITE_P(
    Celsius, EntryTest,
    ::testing::Values(
        EntryCase{false, "25.5", 51}, EntryCase{false, "25.3", 50}, EntryCase{false, "-10.7", -21},
        EntryCase{false, "-0.3", 0}, EntryCase{false, "125", 250}, EntryCase{false, "-55", -110},
        EntryCase{false, "125.5", std::nullopt}, EntryCase{false, "-55.5", std::nullopt},
        EntryCase{false, "1e39", std::nullopt}, EntryCase{false, "-1e39", std::nullopt},
        EntryCase{false, "nan", std::nullopt}, EntryCase{false, "inf", std::nullopt}),
    TypedName);
INSTANTIATE_TEST_SUITE_P(Fahrenheit, EntryTest,
                         ::testing::Values(EntryCase{true, "78", 51}, EntryCase{true, "33.8", 1},
                                           EntryCase{true, "31.1", 0}, EntryCase{true, "58.1", 28},
                                           EntryCase{true, "257", 250},
                                           EntryCase{true, "-67", -110},
                                           EntryCase{true, "257.1", std::nullopt},
                                           EntryCase{true, "-67.1", std::nullopt}),
                         TypedName);

// The refusal stays on the console for 1000 ms, during which no pass runs.
TEST_F(ThermopanelTest, OutOfRangeIsRefusedForOneSecond) {
  keys().At(Sec(2), "1").At(Sec(3), "200\n");
  keys().At(Sec(8), "0");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Count(out(), kRefusal), 1);
  EXPECT_NE(out().find("\nHigh setpoint (in degrees C) " + std::string(kRefusal)),
            std::string::npos);
  // The first look at the keyboard after the entry comes 1000 ms after the
  // number arrived.
  EXPECT_EQ(FirstPollAfter(last_polls(), Sec(3)), Sec(3) + Ms(1000));
}

// The rest of a line that is not a number is dropped, so the next prompt
// waits for a new line rather than meeting the same text again.
TEST_F(ThermopanelTest, NotANumberIsRefusedAndItsLineDropped) {
  keys().At(Sec(2), "1").At(Sec(3), "abc 25\n");
  keys().At(Sec(8), "1").At(Sec(9), "26\n");
  keys().At(Sec(12), "0");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Count(out(), kRefusal), 1);
  EXPECT_EQ(board().thermometer().state().th, 52);
  EXPECT_EQ(FirstPollAfter(last_polls(), Sec(3)), Sec(3) + Ms(1000));
}

TEST_F(ThermopanelTest, EndOfInputAtThePromptIsRefusedAndQuits) {
  TypeSetpoints(Sec(2), "30", "20");
  keys().At(Sec(6), "1");  // and nothing more
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Count(out(), kRefusal), 1);
  EXPECT_EQ(board().thermometer().state().th, 60);
  EXPECT_EQ(board().lcd().VisibleCodes(0), Line("Temp    TH=30.0"));
  EXPECT_EQ(board().lcd().VisibleCodes(1), Line("----    TL=20.0"));
}

// The second number of a line stays pending and answers the next prompt.
TEST_F(ThermopanelTest, TwoNumbersOnOneLineFeedTwoPrompts) {
  keys().At(Sec(2), "1").At(Sec(3), "30 20\n").At(Sec(5), "2");
  keys().At(Sec(9), "0");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(board().thermometer().state().th, 60);
  EXPECT_EQ(board().thermometer().state().tl, 40);
  EXPECT_EQ(Count(out(), kRefusal), 0);
  EXPECT_EQ(board().lcd().VisibleCodes(0), Line("Temp    TH=30.0"));
}

}  // namespace
}  // namespace thermotest
