// SPDX-License-Identifier: MIT
// The report's numbers are written without printf, for speed; printf is the
// oracle they must match byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "lptcheck/report.h"

namespace {

std::string Printf(const char* format, auto... values) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, values...);
  return buf;
}

TEST(ReportNumbers, DecimalsAndHexAsPrintfWritesThem) {
  for (const unsigned long long n :
       {0ull, 7ull, 10ull, 99ull, 1000000000000ull, 18446744073709551615ull}) {
    std::string s = "x";
    lptcheck::AppendDecimal(&s, n);
    EXPECT_EQ(s, "x" + Printf("%llu", n));
  }
  for (const unsigned v : {0u, 0x5u, 0x2Fu, 0xAAu, 0x1FFu, 0xFFFFFFFFu}) {
    for (const int width : {2, 3}) {
      std::string s;
      lptcheck::AppendHex(&s, v, width);
      EXPECT_EQ(s, Printf("%0*X", width, v)) << v << " " << width;
    }
  }
  // An instruction code of -1 (none) goes to %02X as an unsigned int.
  std::string s;
  lptcheck::AppendHex(&s, static_cast<unsigned>(-1), 2);
  EXPECT_EQ(s, Printf("%02X", -1));
}

TEST(ReportNumbers, OneDecimalAsPrintfWritesIt) {
  // The DS1620's halves (-55 to +125 C), and values that are no half, as
  // printf rounds them.
  for (int halves = -110; halves <= 250; ++halves) {
    std::string s;
    lptcheck::AppendOneDecimal(&s, halves / 2.0);
    EXPECT_EQ(s, Printf("%.1f", halves / 2.0)) << halves;
  }
  for (const double x :
       {-0.0, 0.25, 0.05, -0.75, 1e20, -3.14159, 1e300, std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    std::string s;
    lptcheck::AppendOneDecimal(&s, x);
    EXPECT_EQ(s, Printf("%.1f", x)) << x;
  }
}

// Times in units of 1 fs to 100 s, in seconds, exactly: cut, never rounded.
TEST(ReportNumbers, SecondsWithTheirDecimals) {
  constexpr std::uint64_t kPs = 1000;
  EXPECT_EQ(lptcheck::FormatSeconds(0, kPs, 12), "0.000000000000");
  EXPECT_EQ(lptcheck::FormatSeconds(1250000000, kPs, 6), "0.001250");
  EXPECT_EQ(lptcheck::FormatSeconds(3000000000000ull + 7, kPs, 12), "3.000000000007");
  EXPECT_EQ(lptcheck::FormatSeconds(3999999999999ull, kPs, 0), "3");
  EXPECT_EQ(lptcheck::FormatSeconds(18446744073709551615ull, kPs, 3), "18446744.073");
  EXPECT_EQ(lptcheck::FormatSeconds(18446744073709551615ull, 1, 15), "18446.744073709551615");
  EXPECT_EQ(lptcheck::FormatSeconds(450999999, 1, 15), "0.000000450999999");
  EXPECT_EQ(lptcheck::FormatSeconds(7, 10, 14), "0.00000000000007");
  EXPECT_EQ(lptcheck::FormatSeconds(7, 1000000000ull, 6), "0.000007");
  EXPECT_EQ(lptcheck::FormatSeconds(7, 100000000000000000ull, 0), "700");
  EXPECT_EQ(lptcheck::FormatSeconds(18446744073709551615ull, 100000000000000000ull, 2),
            "1844674407370955161500.00");
  EXPECT_EQ(lptcheck::SecondsDecimals(1), 15);
  EXPECT_EQ(lptcheck::SecondsDecimals(1000), 12);
  EXPECT_EQ(lptcheck::SecondsDecimals(100000000000000000ull), 0);
}

}  // namespace
