// SPDX-License-Identifier: MIT
// Pin 14 is the LCD's RS and the DS1620's DQ at once. While /RST is high the
// line carries the thermometer's bits, so an E pulse then writes to the LCD
// whatever those bits happen to be: the board's one rule that spans both
// devices.
#pragma once

#include <cstdint>

#include "sim/violation.h"

namespace sim {

class SharedLineCheck {
 public:
  // The levels of E and /RST at t_us, on every change; the first call gives
  // the levels there have been since power-on. Logs an E pulse that rose or
  // fell with /RST high.
  void OnPins(bool e, bool rst, std::uint64_t t_us, ViolationLog* log);

 private:
  bool seen_ = false;
  bool e_ = false;
  bool rose_in_transaction_ = false;
};

}  // namespace sim
