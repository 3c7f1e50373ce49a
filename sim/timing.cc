// SPDX-License-Identifier: MIT
#include "sim/timing.h"

#include <cstdio>

namespace sim {

std::string FormatDuration(Picoseconds d) {
  if (d % kPsPerUs == 0) return std::to_string(d / kPsPerUs) + " us";
  if (d % kPsPerNs == 0) return std::to_string(d / kPsPerNs) + " ns";
  if (d < kPsPerNs) return std::to_string(d) + " ps";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.1f ns", static_cast<double>(d) / kPsPerNs);
  return buf;
}

std::string FormatMeasured(Picoseconds d) {
  if (d == 0) return "0 ns";  // two edges at one time: no interval at all
  if (d % kPsPerUs == 0 || d < kPsPerNs) return FormatDuration(d);
  std::string frac = std::to_string(d % kPsPerNs);
  frac.insert(0, 3 - frac.size(), '0');
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  return std::to_string(d / kPsPerNs) + (frac.empty() ? "" : "." + frac) + " ns";
}

}  // namespace sim
