// SPDX-License-Identifier: MIT
// The DS1620's three-wire port judged by the minimums of its data sheet
// (sim/datasheet_timing.h): CLK low and high (tCL, tCH), /RST rising to the
// first CLK edge (tCC), the last CLK edge to /RST falling (tCCH), /RST low
// between transactions (tCWH), and the PC's DQ bits set up before the CLK
// rise that samples them and held after it (tDC, tCDH). Times are known to
// within a sample period (sim/timing.h): a rule it cannot decide is named
// once as not checked, never taken as held.
#pragma once

#include <string>
#include <vector>

#include "sim/timing.h"
#include "sim/violation.h"

namespace sim {

class ThreeWireTiming {
 public:
  explicit ThreeWireTiming(ViolationLog* log) : log_(log) {}

  void SetSamplePeriod(Picoseconds period) { period_ = period; }

  // The levels of /RST, CLK and DQ at t, on every change; pc_sends says
  // that the bit on DQ now is the PC's (the command and written data). The
  // first call gives the levels there have been before.
  void OnPins(bool rst, bool clk, bool dq, bool pc_sends, Picoseconds t);

  // The rules left undecided since the last call, each once in its life.
  std::vector<std::string> TakeUndecided();
  bool HasUndecided() const { return !undecided_.empty(); }

 private:
  enum Rule { kClkLow, kClkHigh, kRstToClk, kClkToRst, kRstInactive, kDqSetup, kDqHold };

  bool Shorter(Picoseconds from, Picoseconds to, Picoseconds minimum, Rule rule);
  void Log(Picoseconds t, const char* fmt, Picoseconds measured, Picoseconds minimum);

  ViolationLog* log_;
  Picoseconds period_ = 0;
  unsigned undecided_seen_ = 0;
  std::vector<std::string> undecided_;

  bool seen_ = false;
  bool rst_ = false;
  bool clk_ = false;
  bool dq_ = false;
  // Within the open transaction: when each happened, if it has.
  Picoseconds rst_rose_ = 0;
  bool rst_rose_seen_ = false;  // the open transaction's start was seen
  bool rst_fell_before_ = false;
  Picoseconds rst_fell_ = 0;
  bool clk_edge_seen_ = false;
  Picoseconds clk_edge_ = 0;
  bool clk_fell_seen_ = false;
  Picoseconds clk_fell_ = 0;
  bool clk_rose_seen_ = false;
  Picoseconds clk_rose_ = 0;
  bool rise_took_pc_bit_ = false;
  bool dq_changed_seen_ = false;
  Picoseconds dq_changed_ = 0;
};

}  // namespace sim
