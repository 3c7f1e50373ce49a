// SPDX-License-Identifier: MIT
// The report's numbers are written without printf, for speed; printf is the
// oracle they must match byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "lptcheck/line_builder.h"
#include "lptcheck/report.h"
#include "sim/json_escape.h"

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

// The report's lines are built in a LineBuilder by forms of their own (eight
// characters at a time, a second's ticks found once): each must write what
// the string forms above, and the snapshot's JSON escaping, write.
std::string Built(auto append) {
  lptcheck::LineBuilder line;
  line += "<";
  append(&line);
  return std::string(line.data(), line.size());
}

TEST(ReportNumbers, LinesAsTheStringFormsWriteThem) {
  // Texts with every byte, and codes to escape at every place of an
  // eight-byte block.
  std::vector<std::string> texts = {"", "shift display left", "Temp 23.5 TH=25.", "exactly8"};
  for (int c = 0; c < 256; ++c) texts.push_back(std::string(1, static_cast<char>(c)));
  for (const char special : {'"', '\\', '\x01', '\x7f', '\x80', '\xdf', '\xff', '\x1f', ' '}) {
    for (std::size_t at = 0; at < 20; ++at) {
      std::string text(20, 'a');
      text[at] = special;
      texts.push_back(text);
    }
  }
  for (const std::string& text : texts) {
    std::string json = "<", quoted = "<";
    sim::AppendJsonString(&json, text);
    lptcheck::AppendQuotedCodes(&quoted, text);
    EXPECT_EQ(Built([&](lptcheck::LineBuilder* l) { lptcheck::AppendJsonString(l, text); }), json)
        << text;
    EXPECT_EQ(Built([&](lptcheck::LineBuilder* l) { lptcheck::AppendQuotedCodes(l, text); }),
              quoted)
        << text;
  }
  for (const unsigned v : {0u, 0x5u, 0x2Fu, 0xAAu, 0xFFu, 0x100u, 0x1FFu, 0xFFFFFFFFu}) {
    for (const int width : {2, 3}) {
      std::string hex = "<";
      lptcheck::AppendHex(&hex, v, width);
      EXPECT_EQ(Built([&](lptcheck::LineBuilder* l) { lptcheck::AppendHex(l, v, width); }), hex);
    }
  }
  // A long line grows the buffer and keeps what it had.
  const std::string long_text(10000, 'x');
  EXPECT_EQ(Built([&](lptcheck::LineBuilder* l) {
              for (int i = 0; i < 3; ++i) lptcheck::AppendJsonString(l, long_text);
            }),
            "<\"" + long_text + "\"\"" + long_text + "\"\"" + long_text + "\"");
}

TEST(ReportNumbers, SecondsOfTimesInOrderAsFormatSecondsWritesThem) {
  // Times within one second, across seconds, back again, far ahead, for
  // ticks of 1 fs to 100 s and every number of decimals the reports use.
  for (std::uint64_t tick_fs = 1; tick_fs <= 100000000000000000ull; tick_fs *= 10) {
    const std::uint64_t per_second =
        tick_fs < 1000000000000000ull ? 1000000000000000ull / tick_fs : 1;
    const std::vector<std::uint64_t> times = {0,
                                              1,
                                              per_second - 1,
                                              per_second,
                                              per_second + 1,
                                              3 * per_second + per_second / 2,
                                              2 * per_second,
                                              18446744073709551615ull / 2,
                                              18446744073709551615ull};
    for (const int decimals : {0, 6, 12, 15}) {
      lptcheck::SecondsWriter seconds(tick_fs);
      for (const std::uint64_t t : times) {
        EXPECT_EQ(Built([&](lptcheck::LineBuilder* l) { seconds.Append(l, t, decimals); }),
                  "<" + lptcheck::FormatSeconds(t, tick_fs, decimals))
            << tick_fs << " fs, " << t << ", " << decimals;
      }
    }
  }
}

TEST(ReportNumbers, JsonTimesFromTheDigitsAsTheSlowFormsWriteThem) {
  std::uint64_t tick_fs = 1;
  for (int zeros = 0; zeros <= 17; ++zeros, tick_fs *= 10) {
    for (const std::uint64_t t : {0ull, 1ull, 7ull, 999999ull, 1000000ull, 117341854642ull,
                                  123456789012345678ull, 18446744073709551615ull}) {
      lptcheck::LineBuilder line;
      if (!lptcheck::AppendPicosecondsAndSeconds(&line, t, zeros)) {
        EXPECT_TRUE(zeros < 3 || zeros >= 15) << zeros;
        continue;
      }
      std::string want;
      lptcheck::AppendScaled(&want, t, zeros - 3);
      want += ", \"time\": \"" + lptcheck::FormatSeconds(t, tick_fs, 12);
      EXPECT_EQ(std::string(line.data(), line.size()), want) << zeros << " " << t;
    }
  }
}

}  // namespace
