// SPDX-License-Identifier: MIT
#include "lptcheck/wire_names.h"

#include <algorithm>
#include <sstream>

namespace lptcheck {
namespace {

// Builds the tables of usual names once, on first use, and turns a map's text into the per-wire
// names, the bus name and the list of capture names that MapWires searches by. ApplyMap works
// through its items from left to right, so a later item overwrites an earlier one for the same
// wire, and items before a faulty one stay applied when the error comes back.
std::array<std::vector<std::string>, kWires> MakeUsualNames() {
  std::array<std::vector<std::string>, kWires> names;
  names[kE] = {"E", "EN"};
  names[kRs] = {"RS", "RS_DQ"};
  names[kRw] = {"RW", "R_W"};
  names[kDq] = {"DQ", "RS_DQ"};
  names[kRst] = {"RST"};
  names[kClk] = {"CLK"};
  for (int i = 0; i < 8; ++i) {
    names[static_cast<std::size_t>(kFirstDataWire + i)] = {"D" + std::to_string(i),
                                                           "DB" + std::to_string(i)};
  }
  return names;
}

}  // namespace

const std::vector<std::string>& UsualNames(int wire) {
  static const std::array<std::vector<std::string>, kWires> names = MakeUsualNames();
  return names[static_cast<std::size_t>(wire)];
}

const std::vector<std::string>& UsualBusNames() {
  static const std::vector<std::string> names = {"D", "DB"};
  return names;
}

std::string SignalNames::ApplyMap(const std::string& map) {
  std::stringstream in(map);
  std::string item;
  while (std::getline(in, item, ',')) {
    const std::size_t eq = item.find('=');
    // An empty capture name must be refused, since "" in wire means the usual names.
    if (eq == std::string::npos || eq == 0 || eq + 1 == item.size()) {
      return "'" + item + "' is not NAME=CAPTURE_NAME";
    }
    const std::string ours = item.substr(0, eq);
    const std::string theirs = item.substr(eq + 1);
    if (theirs != kNotCaptured) mapped.push_back(theirs);
    if (ours == "D") {
      bus = theirs;
      // D=-: the data lines not mapped one by one are not in the capture.
      if (theirs == kNotCaptured) {
        // Only wires still empty are filled, so D0=D8,D=- keeps D0 on D8; in the order D=-,D0=D8
        // the second item overwrites the "-" with the same result.
        for (int i = kFirstDataWire; i < kWires; ++i) {
          std::string& w = wire[static_cast<std::size_t>(i)];
          if (w.empty()) w = kNotCaptured;
        }
      }
      continue;
    }
    if (ours == "RS_DQ") {
      wire[kRs] = theirs;
      wire[kDq] = theirs;
      continue;
    }
    // Compared exactly, unlike the usual names: e=D8 is refused.
    const auto* found = std::find_if(kWireNames.begin(), kWireNames.end(),
                                     [&](const char* name) { return ours == name; });
    if (found == kWireNames.end()) {
      return "no signal " + ours + " (E, RS, RW, DQ, RS_DQ, RST, CLK, D0-D7 or the bus D)";
    }
    wire[static_cast<std::size_t>(found - kWireNames.begin())] = theirs;
  }
  return "";
}

}  // namespace lptcheck
