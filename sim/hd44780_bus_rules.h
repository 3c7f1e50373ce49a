// SPDX-License-Identifier: MIT
// The HD44780's timing, one row per rule: the data sheet's bus timing table
// with the figures of one supply column (sim/datasheet_timing.h), and the
// execution time of what the controller was given, with a figure per
// instruction (ExecutionRule).
#pragma once

#include <array>
#include <cstdint>

#include "sim/datasheet_timing.h"
#include "sim/hd44780_instruction.h"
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
  kBusExecution,           // 37 us: data writes and most instructions
  kBusExecutionClearHome,  // 1.52 ms: clear display and return home
  kHd44780BusRules
};

// The execution time's two rows ask one thing (and are named once).
inline constexpr char kExecutionAsks[] =
    "no transfer while the controller executes (37 us, clear and home 1.52 ms)";
inline constexpr char kExecutionBroken[] =
    "%3$s while the last %4$s is still executing (%1$s after it, needs %2$s)";

constexpr std::array<TimingRule, kHd44780BusRules> Hd44780BusRulesFor(const Hd44780WriteTiming& c) {
  return {{
      {"PWEH", c.pw_eh, false, "E rises", "E falls", "E high for at least %s",
       "E pulse of %s, shorter than %s", 0},
      {"tAS", c.t_as, false, "RS changes", "E rises", "RS stable from %s before E rises",
       "RS changed %s before E rose, set-up time is %s", 0},
      {"tAH", c.t_ah, false, "E falls", "RS changes", "RS stable until %s after E falls",
       "RS changed %s after E fell, hold time is %s", 0},
      {"tDSW", c.t_dsw, false, "the data change", "E falls", "data stable from %s before E falls",
       "data changed %s before E fell, set-up time is %s", 0},
      {"tH", c.t_h, false, "E falls", "the data change", "data stable until %s after E falls",
       "data changed %s after E fell, hold time is %s", 0},
      {"tcycE", c.tcyc_e, false, "E rises", "E rises again",
       "E cycle (rise to rise) of at least %s (tcycE)",
       "E cycle of %s (rise to rise), shorter than %s (tcycE)", 0},
      {"tDDR", c.t_ddr, true, "E rises (R/W high)", "the bus's last change while E is high",
       "read data valid at most %s after E rises (tDDR)",
       "read data valid %s after E rose, later than %s (tDDR)", 0},
      {"tDHR", c.t_dhr, false, "E falls (R/W high)", "the bus's next change",
       "read data held at least %s after E falls (tDHR)",
       "read data held %s after E fell, shorter than %s (tDHR)", 0},
      {"execution", kHd44780ShortExecution, false,
       "E falls giving an instruction or data (a busy flag read clear ends it)",
       "E falls again (a write, either half in 4-bit mode)", kExecutionAsks, kExecutionBroken, 0},
      {"execution", kHd44780ClearHomeExecution, false,
       "E falls giving clear display or return home (a busy flag read clear ends it)",
       "E falls again (a write, either half in 4-bit mode)", kExecutionAsks, kExecutionBroken, 0},
  }};
}

// The execution time's row by what the controller was given: the figure of
// each instruction (at 270 kHz), indexed by Hd44780Instruction; a data
// write takes the short one.
inline constexpr Hd44780BusRule kExecutionRuleOf[] = {
    kBusExecution,           // kNone (no instruction: nothing is executed, but it is taken)
    kBusExecutionClearHome,  // kClear
    kBusExecutionClearHome,  // kReturnHome
    kBusExecution,           // kEntryMode
    kBusExecution,           // kDisplayControl
    kBusExecution,           // kShift
    kBusExecution,           // kFunctionSet
    kBusExecution,           // kCgramAddress
    kBusExecution,           // kDdramAddress
};

constexpr Hd44780BusRule ExecutionRule(bool data, std::uint8_t byte) {
  return data ? kBusExecution : kExecutionRuleOf[static_cast<int>(ClassifyInstruction(byte))];
}

}  // namespace sim
