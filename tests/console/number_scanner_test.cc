// SPDX-License-Identifier: MIT
// The number reader's scanner against the C library: on decimal text it must
// end where strtof ends and give strtof's float (and sscanf's "%f" value);
// where it differs from the library it does so as its header documents.
#include "console/number_scanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Status = console::ScannedNumber::Status;

std::string Show(const std::string& s) {
  return testing::PrintToString(s);
}

// Decimal inputs on which the scanner and strtof must agree exactly: where
// the number ends and its value, bit for bit.
TEST(NumberScanner, AgreesWithStrtofOnDecimalText) {
  const char* inputs[] = {
      "0",          "42",           "-17",          "+3.25",
      "1000.00001", "1e-50",        "1e40",         "-1e40",
      "-0",         "  \n 12abc",   ".5",           "5.",
      "-.5e1",      "3.4028235e38", "3.4028236e38", "1.17549435e-38",
      "1e-45",      "7e-46",        "1.4e-45",      "0.1",
      "16777217",   "2.5E+3x",      "\t\v\f\r 9",   "123456789012345678901234567890",
      "1e",         "1e+",          "1e-x",         "12.5.6",
      "inf",        "-INFINITY",    "infinit",      "Infx",
      "nan",        "-NaN",         "00012",        "1e0000000000000000000005",
  };
  for (const char* in : inputs) {
    char* end = nullptr;
    const float want = std::strtof(in, &end);
    const console::ScannedNumber got = console::ScanNumber(in, true);
    ASSERT_EQ(got.status, Status::kNumber) << Show(in);
    EXPECT_EQ(got.consumed, static_cast<std::size_t>(end - in)) << Show(in);
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(got.value)) << Show(in);
      EXPECT_EQ(std::signbit(got.value), std::signbit(want)) << Show(in);
    } else {
      EXPECT_EQ(std::memcmp(&got.value, &want, sizeof want), 0)
          << Show(in) << ": " << got.value << " vs strtof " << want;
    }
    float scanned = 0;
    if (std::sscanf(in, "%f", &scanned) == 1 && !std::isnan(scanned)) {
      EXPECT_EQ(std::memcmp(&got.value, &scanned, sizeof scanned), 0) << Show(in) << " vs sscanf";
    }
  }
}

// Values worked out by hand from the float format.
TEST(NumberScanner, NearestFloatInfinitiesAndZero) {
  struct Case {
    const char* in;
    float want;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"1000.00001", 1000.0f},    // float spacing at 1000 is 2^-14, far above 1e-5
      {"0.1", 0x1.99999ap-4f},    // nearest to 1/10
      {"16777217", 16777216.0f},  // 2^24 + 1 ties to even
      {"16777219", 16777220.0f},  // 2^24 + 3 ties to even, upwards
      {"1e40", inf},              // above FLT_MAX
      {"-1e40", -inf},
      {"3.4028235e38", 0x1.fffffep127f},  // FLT_MAX
      {"1e-50", 0.0f},                    // below half the smallest denormal
      {"1e-45", 0x1p-149f},               // the smallest denormal
      {"2.5", 2.5f},
  };
  for (const Case& c : cases) {
    const console::ScannedNumber got = console::ScanNumber(c.in, true);
    ASSERT_EQ(got.status, Status::kNumber) << c.in;
    EXPECT_EQ(got.value, c.want) << c.in;
  }
  const console::ScannedNumber minus_zero = console::ScanNumber("-0", true);
  EXPECT_EQ(minus_zero.value, 0.0f);
  EXPECT_TRUE(std::signbit(minus_zero.value));
  const console::ScannedNumber tiny_negative = console::ScanNumber("-1e-50", true);
  EXPECT_TRUE(std::signbit(tiny_negative.value)) << "too small keeps its sign: -0";
}

struct Case {
  const char* in;
  Status status;
  std::size_t consumed;
  float value;  // for kNumber
};

void CheckAll(const std::vector<Case>& cases, bool complete) {
  for (const Case& c : cases) {
    const console::ScannedNumber got = console::ScanNumber(c.in, complete);
    EXPECT_EQ(got.status, c.status) << Show(c.in);
    EXPECT_EQ(got.consumed, c.consumed) << Show(c.in);
    if (c.status == Status::kNumber && got.status == Status::kNumber) {
      if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(got.value)) << Show(c.in);
      } else {
        EXPECT_EQ(got.value, c.value) << Show(c.in);
      }
    }
  }
}

TEST(NumberScanner, WhatIsConsumedAndWhatStaysPending) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  CheckAll(
      {
          {"  \n 12abc", Status::kNumber, 6, 12.0f},  // blanks and line ends skipped; "abc" pending
          {"12 34\n", Status::kNumber, 2, 12.0f},     // " 34\n" serves the next read
          {"5.", Status::kNumber, 2, 5.0f},           // the point belongs to the number
          {"1e", Status::kNumber, 1, 1.0f},           // "e" stays pending
          {"1e+", Status::kNumber, 1, 1.0f},          // "e+" stays pending
          {"1E-7z", Status::kNumber, 4, 1e-7f},
          {"0x10", Status::kNumber, 1, 0.0f},  // no hexadecimal floats: "x10" pending
          {"-0x1p3", Status::kNumber, 2, -0.0f},
          {"nan(12)", Status::kNumber, 3, nan},  // "(12)" pending
          {"-inf\n", Status::kNumber, 4, -inf},
          {"infinity", Status::kNumber, 8, inf},
          {"infinite", Status::kNumber, 3, inf},  // "inite" pending
          {"abc", Status::kNoNumber, 0, 0},
          {"+-3", Status::kNoNumber, 0, 0},  // nothing lost: "+-3" pending whole
          {".", Status::kNoNumber, 0, 0},
          {"-", Status::kNoNumber, 0, 0},
          {"  .e5", Status::kNoNumber, 2, 0},  // only the blanks are taken
          {"\n\n in", Status::kNoNumber, 3, 0},
          {"na", Status::kNoNumber, 0, 0},
          {"", Status::kNeedMore, 0, 0},  // nothing: the input ended
          {" \t\n\r\n", Status::kNeedMore, 5, 0},
      },
      true);
}

TEST(NumberScanner, WaitsWhileTheNumberCouldStillGrow) {
  CheckAll(
      {
          {"12", Status::kNeedMore, 0, 0},
          {"  1.5", Status::kNeedMore, 2, 0},
          {"1e", Status::kNeedMore, 0, 0},
          {"1e+", Status::kNeedMore, 0, 0},
          {"-", Status::kNeedMore, 0, 0},
          {"in", Status::kNeedMore, 0, 0},
          {"inf", Status::kNeedMore, 0, 0},  // may become "infinity"
          {"\n\n", Status::kNeedMore, 2, 0},
          {"12\n", Status::kNumber, 2, 12.0f},
          {"1ex", Status::kNumber, 1, 1.0f},
          {"infx", Status::kNumber, 3, std::numeric_limits<float>::infinity()},
          {"abc", Status::kNoNumber, 0, 0},
          {"+-", Status::kNoNumber, 0, 0},
      },
      false);
}

}  // namespace
