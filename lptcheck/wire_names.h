// SPDX-License-Identifier: MIT
// The board's twelve signals, by the names the simulator's waveform gives
// them, and the names they go by in a capture: the same by default, or as a
// map says (`E=D8,RS_DQ=D9`: the analyser's channel D8 is E). D0-D7 can also
// come as one vector, the bus `D` (or whatever the map calls it).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "sim/pins.h"

namespace lptcheck {

// Bit i of a level word is wire i, in the order of the simulator's
// waveform (sim/pins.h): E, RS_DQ, RST, CLK, then D0-D7.
using sim::kFirstDataWire;
using sim::kWireNames;
using sim::kWires;

// The capture name of a wire the capture does not have (`--map D=-`, an
// 8-channel analyser on the DS1620 alone): the rules of a device that lacks
// a pin are listed as not checked.
inline const std::string kNotCaptured = "-";

struct SignalNames {
  std::array<std::string, kWires> wire;  // the capture's name of each wire
  std::string bus = "D";                 // the capture's name of the D0-D7 vector

  SignalNames();
  // Applies `NAME=CAPTURE_NAME,...`; "" or why it cannot.
  std::string ApplyMap(const std::string& map);
};

}  // namespace lptcheck
