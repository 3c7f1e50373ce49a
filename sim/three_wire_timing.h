// SPDX-License-Identifier: MIT
// The DS1620's three-wire port judged by the rules of its data sheet
// (sim/ds1620_port_rules.h): CLK low and high (tCL, tCH), /RST rising to the
// first CLK edge (tCC), the last CLK edge to /RST falling (tCCH), /RST low
// between transactions (tCWH), and the PC's DQ bits set up before the CLK
// rise that samples them and held after it (tDC, tCDH). Times are known to
// within a sample period (sim/timing.h): a rule it cannot decide is named
// once as not checked, never taken as held.
#pragma once

#include <string>
#include <vector>

#include "sim/timing.h"
#include "sim/timing_rules.h"
#include "sim/violation.h"

namespace sim {

class ThreeWireTiming {
 public:
  explicit ThreeWireTiming(ViolationLog* log);

  void SetSamplePeriod(Ticks period) { checker_.SetSamplePeriod(period); }
  void SetTickLength(const TickLength& tick) { checker_.SetTickLength(tick); }

  // The levels of /RST, CLK and DQ at t, on every change; pc_sends says
  // that the bit on DQ now is the PC's (the command and written data). The
  // first call gives the levels there have been before. Each interval is
  // judged by its row of ds1620_port_rules.h.
  void OnPins(bool rst, bool clk, bool dq, bool pc_sends, Ticks t);

  // The rules left undecided since the last call, each once in its life.
  std::vector<std::string> TakeUndecided() { return checker_.TakeUndecided(); }
  bool HasUndecided() const { return checker_.HasUndecided(); }

 private:
  RuleChecker checker_;

  bool seen_ = false;
  bool rst_ = false;
  bool clk_ = false;
  bool dq_ = false;
  // Within the open transaction: when each happened, if it has.
  Ticks rst_rose_ = 0;
  bool rst_rose_seen_ = false;  // the open transaction's start was seen
  bool rst_fell_before_ = false;
  Ticks rst_fell_ = 0;
  bool clk_edge_seen_ = false;
  Ticks clk_edge_ = 0;
  bool clk_fell_seen_ = false;
  Ticks clk_fell_ = 0;
  bool clk_rose_seen_ = false;
  Ticks clk_rose_ = 0;
  bool rise_took_pc_bit_ = false;
  bool dq_changed_seen_ = false;
  Ticks dq_changed_ = 0;
};

}  // namespace sim
