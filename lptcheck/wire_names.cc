// SPDX-License-Identifier: MIT
#include "lptcheck/wire_names.h"

#include <sstream>

namespace lptcheck {

SignalNames::SignalNames() {
  for (std::size_t i = 0; i < wire.size(); ++i) wire[i] = kWireNames[i];
}

std::string SignalNames::ApplyMap(const std::string& map) {
  std::stringstream in(map);
  std::string item;
  std::array<bool, kWires> mapped{};
  while (std::getline(in, item, ',')) {
    const std::size_t eq = item.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == item.size()) {
      return "'" + item + "' is not NAME=CAPTURE_NAME";
    }
    const std::string ours = item.substr(0, eq);
    const std::string theirs = item.substr(eq + 1);
    if (ours == "D") {
      bus = theirs;
      continue;
    }
    bool known = false;
    for (int i = 0; i < kWires; ++i) {
      if (ours == kWireNames[static_cast<std::size_t>(i)]) {
        wire[static_cast<std::size_t>(i)] = theirs;
        mapped[static_cast<std::size_t>(i)] = true;
        known = true;
      }
    }
    if (!known) return "no signal " + ours + " (E, RS_DQ, RST, CLK, D0-D7 or the bus D)";
  }
  // D=-: the data lines not mapped one by one are not in the capture.
  if (bus == kNotCaptured) {
    for (std::size_t i = kFirstDataWire; i < wire.size(); ++i) {
      if (!mapped[i]) wire[i] = kNotCaptured;
    }
  }
  // A capture name the map gives to one wire is no longer another's by
  // default (E=D0 takes the analyser's D0 away from the board's D0).
  for (std::size_t i = 0; i < wire.size(); ++i) {
    if (mapped[i] || wire[i] == kNotCaptured) continue;
    for (std::size_t j = 0; j < wire.size(); ++j) {
      if (mapped[j] && wire[j] == wire[i]) wire[i].clear();
    }
  }
  return "";
}

}  // namespace lptcheck
