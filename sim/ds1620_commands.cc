// SPDX-License-Identifier: MIT
#include "sim/ds1620_commands.h"

namespace sim {

// Maps a command byte to the shape of its data phase through a single switch, holding no state.
// Starting or stopping a conversion has zero data bits, so nothing follows the command. An unknown
// byte also gets zero bits, so the null name is what tells it from those two.
Ds1620Command DescribeDs1620Command(std::uint8_t command) {
  using namespace ds1620_command;
  switch (command) {
    case kReadTemperature:
      return {"read temperature", 9, true, true};
    case kReadCounter:
      return {"read counter", 9, true, false};
    case kReadSlope:
      return {"read slope", 9, true, false};
    case kStartConvert:
      return {"start conversion", 0, false, false};
    case kStopConvert:
      return {"stop conversion", 0, false, false};
    case kWriteTh:
      return {"write TH", 9, false, true};
    case kWriteTl:
      return {"write TL", 9, false, true};
    case kReadTh:
      return {"read TH", 9, true, true};
    case kReadTl:
      return {"read TL", 9, true, true};
    case kWriteConfig:
      return {"write configuration", 8, false, false};
    case kReadConfig:
      return {"read configuration", 8, true, false};
    default:
      return {nullptr, 0, false, false};
  }
}

}  // namespace sim
