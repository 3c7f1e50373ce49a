// SPDX-License-Identifier: MIT
// A program run on two backends compared by the board's snapshot: the state
// the keys leave on the LCD and the DS1620 must be the same.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/json_value.h"

namespace e2e {

using testsupport::Json;

inline bool Same(const Json& a, const Json& b) {
  if (a.kind != b.kind || a.boolean != b.boolean || a.number != b.number || a.text != b.text ||
      a.items.size() != b.items.size() || a.fields.size() != b.fields.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    if (!Same(a.items[i], b.items[i])) return false;
  }
  for (const auto& [key, value] : a.fields) {
    if (!b.has(key) || !Same(value, b[key])) return false;
  }
  return true;
}

// The state the keys leave: not the counts of accesses, which follow the
// number of monitoring passes or scroll steps in the run's time.
inline const char* const kLcdState[] = {"visible",   "ddram",     "address", "shift",
                                        "display",   "cursor",    "blink",   "increment",
                                        "eight_bit", "two_lines", "columns"};
inline const char* const kChipState[] = {"temperature", "th",    "tl",   "config",
                                         "converting",  "thigh", "tlow", "tcom"};

inline void ExpectSameState(const Json& sim, const Json& other) {
  for (const char* field : kLcdState) {
    EXPECT_TRUE(Same(sim["lcd"][field], other["lcd"][field])) << "lcd." << field;
  }
  for (const char* field : kChipState) {
    EXPECT_TRUE(Same(sim["ds1620"][field], other["ds1620"][field])) << "ds1620." << field;
  }
}

}  // namespace e2e
