// SPDX-License-Identifier: MIT
// The HD44780's bus timing, one row per rule of the data sheet's bus timing
// table, with the figures of one supply column (sim/datasheet_timing.h).
#pragma once

#include <array>

#include "sim/datasheet_timing.h"
#include "sim/timing_rules.h"

namespace sim {

enum Hd44780BusRule {
  kBusPweh,
  kBusTas,
  kBusTah,
  kBusTdsw,
  kBusTh,
  kBusTcycE,
  kBusTddr,
  kBusTdhr,
  kHd44780BusRules
};

constexpr std::array<TimingRule, kHd44780BusRules> Hd44780BusRulesFor(const Hd44780WriteTiming& c) {
  return {{
      {"PWEH", c.pw_eh, false, "E rises", "E falls", "E high for at least %s",
       "E pulse of %s, shorter than %s"},
      {"tAS", c.t_as, false, "RS changes", "E rises", "RS stable from %s before E rises",
       "RS changed %s before E rose, set-up time is %s"},
      {"tAH", c.t_ah, false, "E falls", "RS changes", "RS stable until %s after E falls",
       "RS changed %s after E fell, hold time is %s"},
      {"tDSW", c.t_dsw, false, "the data change", "E falls", "data stable from %s before E falls",
       "data changed %s before E fell, set-up time is %s"},
      {"tH", c.t_h, false, "E falls", "the data change", "data stable until %s after E falls",
       "data changed %s after E fell, hold time is %s"},
      {"tcycE", c.tcyc_e, false, "E rises", "E rises again",
       "E cycle (rise to rise) of at least %s (tcycE)",
       "E cycle of %s (rise to rise), shorter than %s (tcycE)"},
      {"tDDR", c.t_ddr, true, "E rises (R/W high)", "the bus's last change while E is high",
       "read data valid at most %s after E rises (tDDR)",
       "read data valid %s after E rose, later than %s (tDDR)"},
      {"tDHR", c.t_dhr, false, "E falls (R/W high)", "the bus's next change",
       "read data held at least %s after E falls (tDHR)",
       "read data held %s after E fell, shorter than %s (tDHR)"},
  }};
}

}  // namespace sim
