// SPDX-License-Identifier: MIT
// The temperature arithmetic checked against exact integer arithmetic on
// tenths of a degree and against the DS1620's register coding.
#include "thermopanel/temperature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "tests/thermopanel/exact_temperature.h"

namespace {

using thermotest::ExactCelsiusText;
using thermotest::ExactFahrenheitText;

// The chip's 9-bit two's complement, with the one exception of the console's
// decoding: 0x100 (which would be -256) reads as 0.
int ExactCount(unsigned register_value) {
  // With bit 8 clear, the low eight bits are the count itself, so 0x0FA reads as 250.
  if (register_value < 0x100) return static_cast<int>(register_value);
  if (register_value == 0x100) return 0;
  // Subtracting 512 undoes the two's complement once bit 8 is set: 0x1CE is 462, which becomes
  // -50.
  return static_cast<int>(register_value) - 512;
}

// Takes a register value through decoding, conversion to Celsius, the optional Fahrenheit step and
// formatting, the same order a monitoring pass uses. Register 0x032 is count 50, so it gives
// "25.0", or "77.0" on the Fahrenheit scale.
std::string DisplayChain(std::uint16_t register_value, bool fahrenheit) {
  float value = CountToCelsius(CountFromRegister(register_value));
  if (fahrenheit) value = CelsiusToFahrenheit(value);
  TemperatureTextBuffer text;
  // The returned string holds its own copy of the characters, so nothing refers to the local
  // buffer after the return.
  return TemperatureText(value, text);
}

// The register value the chip sends for a count in -255..255.
std::uint16_t RegisterOf(int count) {
  // The mask keeps the nine bits of the two's complement form: -110 becomes 0x192, or 402, and 402
  // - 512 leads back to -110. No count in the stated range produces 0x100, since that pattern
  // would be -256.
  return static_cast<std::uint16_t>(count & 0x1FF);
}

TEST(CountFromRegister, DecodesTheRegisterValuesOfTheChip) {
  struct Case {
    std::uint16_t register_value;
    int count;
  };
  // The rows stand on both sides of each switch in the decoding: 0x0FF is the highest count, 0x100
  // the special zero, 0x101 the lowest count and 0x1FF the step just below zero.
  const Case cases[] = {{0x000, 0}, {0x001, 1},    {0x032, 50},   {0x0FA, 250}, {0x0FF, 255},
                        {0x100, 0}, {0x101, -255}, {0x192, -110}, {0x1CE, -50}, {0x1FF, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(CountFromRegister(c.register_value), c.count)
        << "register 0x" << std::hex << c.register_value;
  }
}

TEST(DisplayChain, EveryRegisterValueOnBothScalesGivesTheExactDecimal) {
  for (unsigned r = 0; r <= 0x1FF; ++r) {
    const auto value = static_cast<std::uint16_t>(r);
    // A wrong decoding ends the test here, because the text comparisons below would only repeat
    // the same failure. Those use EXPECT, so one bad text doesn't hide the others.
    ASSERT_EQ(CountFromRegister(value), ExactCount(r)) << "register 0x" << std::hex << r;
    EXPECT_EQ(DisplayChain(value, false), ExactCelsiusText(ExactCount(r)))
        << "register 0x" << std::hex << r;
    EXPECT_EQ(DisplayChain(value, true), ExactFahrenheitText(ExactCount(r)))
        << "register 0x" << std::hex << r;
  }
}

TEST(DisplayChain, CelsiusValuesAreExactHalves) {
  for (int n = -255; n <= 255; ++n) {
    // Exact float equality is sound here: halving a small integer changes only the binary
    // exponent, so -255 gives precisely -127.5.
    EXPECT_EQ(CountToCelsius(static_cast<std::int16_t>(n)), static_cast<float>(n) / 2.0f) << n;
  }
}

// Which texts have which length: the LCD layout depends on it.
TEST(TemperatureText, LengthsByCountRange) {
  struct Row {
    bool fahrenheit;
    int first_count, last_count;
    std::size_t length;
    const char* first_text;
    const char* last_text;
  };
  // A range ends where a digit or a minus sign comes or goes. In Fahrenheit the tenths are 320 + 9
  // * count: -35 gives 5, "0.5", while -36 gives -4, "-0.4", one character longer; 75 gives 995,
  // "99.5", and 76 gives 1004, "100.4".
  const Row rows[] = {
      {false, 0, 19, 3, "0.0", "9.5"},         {false, 20, 199, 4, "10.0", "99.5"},
      {false, -19, -1, 4, "-9.5", "-0.5"},     {false, 200, 250, 5, "100.0", "125.0"},
      {false, -110, -20, 5, "-55.0", "-10.0"}, {false, -255, -200, 6, "-127.5", "-100.0"},
      {true, -35, -25, 3, "0.5", "9.5"},       {true, -24, 75, 4, "10.4", "99.5"},
      {true, -46, -36, 4, "-9.4", "-0.4"},     {true, 76, 250, 5, "100.4", "257.0"},
      {true, -110, -47, 5, "-67.0", "-10.3"},  {true, -255, -147, 6, "-197.5", "-100.3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.fahrenheit ? "Fahrenheit " : "Celsius ") + row.first_text);
    EXPECT_EQ(DisplayChain(RegisterOf(row.first_count), row.fahrenheit), row.first_text);
    EXPECT_EQ(DisplayChain(RegisterOf(row.last_count), row.fahrenheit), row.last_text);
    // The end texts alone would not show a width that changes inside a range, so each count
    // between them is checked too.
    for (int n = row.first_count; n <= row.last_count; ++n) {
      EXPECT_EQ(DisplayChain(RegisterOf(n), row.fahrenheit).size(), row.length) << "count " << n;
    }
  }
}

TEST(TemperatureText, FormatsWithOneDecimalAndNoPadding) {
  struct Case {
    float value;
    const char* text;
  };
  // The values probe rounding to the nearest tenth, including two side effects: -0.04 keeps its
  // sign as "-0.0", and 99.96 rounds up into a text one character longer.
  const Case cases[] = {{0.0f, "0.0"},       {0.26f, "0.3"},   {0.74f, "0.7"}, {-0.5f, "-0.5"},
                        {-0.04f, "-0.0"},    {1.94f, "1.9"},   {1.96f, "2.0"}, {257.0f, "257.0"},
                        {-127.5f, "-127.5"}, {99.96f, "100.0"}};
  for (const Case& c : cases) {
    TemperatureTextBuffer text;
    EXPECT_STREQ(TemperatureText(c.value, text), c.text) << c.value;
  }
}

// The whole entry chain for a typed text. Empty: refused.
std::optional<int> EntryChain(const char* typed, bool fahrenheit) {
  float value = std::strtof(typed, nullptr);  // the nearest float, as "%f" reads it
  // Converting first lets one Celsius range check serve both scales: 257.1 F becomes about 125.06
  // C and is refused.
  if (fahrenheit) value = FahrenheitToCelsius(value);
  // The check has to precede SetpointToCount, since C++ leaves the conversion of a NaN or an
  // infinity to an integer undefined.
  if (!SetpointInRange(value)) return std::nullopt;
  return SetpointToCount(value);
}

TEST(EntryChain, SetpointTable) {
  struct Case {
    bool fahrenheit;
    const char* typed;
    std::optional<int> count;
    const char* shown;  // text shown for the count afterwards
  };
  // The count is twice the Celsius value, cut toward zero: 25.99 doubles to 51.98 and gives 51.
  // For 78 F, about 25.56 C doubles to 51.1, again 51, which is 25.5 C and shows as "77.9".
  const Case cases[] = {
      {false, "25.5", 51, "25.5"},
      {false, "25.3", 50, "25.0"},
      {false, "25.99", 51, "25.5"},
      {false, "-0.3", 0, "0.0"},
      {false, "-10.7", -21, "-10.5"},
      {false, "-55", -110, "-55.0"},
      {false, "125", 250, "125.0"},
      {false, "125.1", std::nullopt, ""},
      {false, "-55.1", std::nullopt, ""},
      {false, "125.5", std::nullopt, ""},
      {false, "-55.5", std::nullopt, ""},
      {true, "78", 51, "77.9"},
      {true, "0", -35, "0.5"},
      {true, "100", 75, "99.5"},
      {true, "-5", -41, "-4.9"},
      {true, "33.8", 1, "32.9"},
      {true, "31.1", 0, "32.0"},
      {true, "58.1", 28, "57.2"},
      {true, "257", 250, "257.0"},
      {true, "-67", -110, "-67.0"},
      {true, "257.1", std::nullopt, ""},
      {true, "-67.1", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fahrenheit ? "F " : "C ") + c.typed);
    const std::optional<int> count = EntryChain(c.typed, c.fahrenheit);
    ASSERT_EQ(count, c.count);
    // Refused rows have no count to display, so their empty text is not compared.
    if (count) {
      EXPECT_EQ(DisplayChain(RegisterOf(*count), c.fahrenheit), c.shown);
    }
  }
}

TEST(EntryChain, BoundsAreExactOnBothScales) {
  // The limits must convert without rounding error: a result one float step above 125 would get
  // 257 F refused.
  EXPECT_EQ(FahrenheitToCelsius(257.0f), 125.0f);
  EXPECT_EQ(FahrenheitToCelsius(-67.0f), -55.0f);
  EXPECT_TRUE(SetpointInRange(-55.0f));
  EXPECT_TRUE(SetpointInRange(125.0f));
  // nextafter yields the neighbouring float just outside the limit, the closest value that still
  // has to be refused.
  EXPECT_FALSE(SetpointInRange(std::nextafter(-55.0f, -100.0f)));
  EXPECT_FALSE(SetpointInRange(std::nextafter(125.0f, 200.0f)));
}

TEST(EntryChain, InfinitiesAndNotANumberAreRefused) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(SetpointInRange(inf));
  EXPECT_FALSE(SetpointInRange(-inf));
  // Every ordered comparison with a NaN is false, so a check that only looked for values below or
  // above the limits would accept it.
  EXPECT_FALSE(SetpointInRange(nan));
  EXPECT_FALSE(SetpointInRange(FahrenheitToCelsius(inf)));
  EXPECT_FALSE(SetpointInRange(FahrenheitToCelsius(-inf)));
  EXPECT_FALSE(SetpointInRange(FahrenheitToCelsius(nan)));
  // Typed numbers beyond the float range arrive as infinities.
  EXPECT_EQ(EntryChain("1e39", false), std::nullopt);
  EXPECT_EQ(EntryChain("-1e39", true), std::nullopt);
}

TEST(EntryChain, TruncatesTowardZero) {
  EXPECT_EQ(SetpointToCount(25.3f), 50);
  EXPECT_EQ(SetpointToCount(-10.7f), -21);
  EXPECT_EQ(SetpointToCount(-0.3f), 0);
  EXPECT_EQ(SetpointToCount(0.3f), 0);
  // The neighbour of -0.5 doubles to slightly above -1 and is cut to 0, while -0.5 itself gives
  // exactly -1. Rounding to nearest would return -1 for both.
  EXPECT_EQ(SetpointToCount(std::nextafter(-0.5f, 0.0f)), 0);
  EXPECT_EQ(SetpointToCount(-0.5f), -1);
  EXPECT_EQ(SetpointToCount(std::nextafter(125.0f, 0.0f)), 249);
}

// Typing back the Fahrenheit text shown for a count either gives that count
// again or, by the truncation, one step nearer to zero.
TEST(EntryChain, FahrenheitRoundTripLosesAtMostOneStepTowardZero) {
  int changed = 0;
  // These counts are the settable range, -55.0 to 125.0 C, so each shown text must be accepted
  // when typed back, both ends included.
  for (int n = -110; n <= 250; ++n) {
    const std::string shown = ExactFahrenheitText(n);
    const std::optional<int> back = EntryChain(shown.c_str(), true);
    ASSERT_TRUE(back.has_value()) << shown;
    if (*back != n) {
      ++changed;
      EXPECT_EQ(*back, n > 0 ? n - 1 : n + 1) << shown << " from count " << n;
      // Count 0 shows as "32.0", which a float holds exactly, so it must come back unchanged.
      EXPECT_NE(n, 0);
    }
  }
  // Without at least one lost step, the comparison inside the branch would never have run.
  EXPECT_GT(changed, 0);
  EXPECT_EQ(EntryChain("33.8", true), 1);  // shown for count 2
  EXPECT_EQ(EntryChain("31.1", true), 0);  // shown for count -1
}

}  // namespace
