// SPDX-License-Identifier: MIT
// The simulator's record of protocol and timing violations, as text for a
// failure message.
#pragma once

#include <string>

#include "sim/violation.h"

namespace testsupport {

// One violation a line: "time_us device: what".
inline std::string Describe(const sim::ViolationLog& log) {
  std::string s;
  for (const auto& v : log) s += std::to_string(v.time_us) + " " + v.device + ": " + v.what + "\n";
  return s;
}

}  // namespace testsupport
