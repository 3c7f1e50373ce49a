// SPDX-License-Identifier: MIT
// Checks on one ScanFloat call: what it gave, and what it left in the float.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "console/console.h"

namespace consoletest {

// ScanFloat read a number, and it is want.
inline ::testing::AssertionResult ReadsNumber(float want) {
  float f = 0;
  const int result = ScanFloat(&f);
  if (result != 1) return ::testing::AssertionFailure() << "ScanFloat gave " << result;
  if (f != want) return ::testing::AssertionFailure() << "ScanFloat read " << f << ", not " << want;
  return ::testing::AssertionSuccess();
}

// ScanFloat gave result (0: the pending text is no number; EOF: the input
// ended) and left the float as it was.
inline ::testing::AssertionResult ReadsNoNumber(int result) {
  constexpr std::uint32_t kUntouched = 0x7FA5A5A5u;  // a NaN no reader makes
  float f = std::bit_cast<float>(kUntouched);
  const int got = ScanFloat(&f);
  if (got != result) {
    return ::testing::AssertionFailure() << "ScanFloat gave " << got << ", not " << result;
  }
  if (std::bit_cast<std::uint32_t>(f) != kUntouched) {
    return ::testing::AssertionFailure() << "ScanFloat changed the float to " << f;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace consoletest
