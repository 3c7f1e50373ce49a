// SPDX-License-Identifier: MIT
// Pin 14 is the LCD's RS and the DS1620's DQ at once. While /RST is high the
// line carries the thermometer's bits, so an E pulse then writes to the LCD
// whatever those bits happen to be: the board's one rule that spans both
// devices.
#pragma once

#include <cstdint>

#include "sim/timing.h"
#include "sim/violation.h"

namespace sim {

class SharedLineCheck {
 public:
  // The levels of E and /RST at t_us, on every change; the first call gives
  // the levels there have been since power-on. Logs an E pulse that rose or
  // fell with /RST high.
  void OnPins(bool e, bool rst, std::uint64_t t_us, ViolationLog* log) {
    OnPins(e, rst, t_us, TickLength(kFsPerUs), log);
  }
  // The same at t ticks of `tick` (a breach is dated by its microsecond).
  // Inline: a capture's every E edge comes here.
  void OnPins(bool e, bool rst, Ticks t, const TickLength& tick, ViolationLog* log) {
    if (!seen_) {
      seen_ = true;
      e_ = e;
      return;
    }
    if (e == e_) return;
    if (e) {
      rose_in_transaction_ = rst;
    } else if (rose_in_transaction_ || rst) {
      PulseInTransaction(tick.Microseconds(t), log);
    }
    e_ = e;
  }

 private:
  [[gnu::cold]] static void PulseInTransaction(std::uint64_t t_us, ViolationLog* log);

  bool seen_ = false;
  bool e_ = false;
  bool rose_in_transaction_ = false;
};

}  // namespace sim
