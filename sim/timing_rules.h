// SPDX-License-Identifier: MIT
// A chip's timing rules as data, and the one checker that judges them.
//
// Each rule is a row: its data sheet symbol, its figure, whether the figure
// is a minimum or a maximum, the edge the interval runs from and the edge it
// runs to, and its two texts: what it asks (for the list of rules a capture
// cannot decide) and how a breach reads. The chips' tables are in
// hd44780_bus_rules.h and ds1620_port_rules.h; the models that watch the
// edges (Hd44780BusTiming, ThreeWireTiming) hand each interval to a
// RuleChecker with its row. A new rule is a row and the edge that ends it.
#pragma once

#include <string>
#include <vector>

#include "sim/timing.h"
#include "sim/violation.h"

namespace sim {

struct TimingRule {
  const char* symbol;  // "tCL"
  Picoseconds figure;
  bool at_most;        // the figure is a maximum (tCDD, tDDR); else a minimum
  const char* from;    // the edge the interval is measured from: "CLK falls"
  const char* to;      // the edge it is measured to: "CLK rises"
  const char* asks;    // what the rule asks; %s the figure
  const char* broken;  // a breach; %s the interval as measured, then the figure
};

// Judges intervals against rules for one device: a breach is logged, a
// rule the sample period leaves undecided is named once in the checker's
// life, never taken as held.
class RuleChecker {
 public:
  RuleChecker(const char* device, ViolationLog* log) : device_(device), log_(log) {}

  // Edge times are known to within `period` (0: exact).
  void SetSamplePeriod(Picoseconds period) { period_ = period; }

  // The interval from `from` to `to` against `rule`; a breach is logged at
  // `to`. The verdict.
  Verdict Judge(const TimingRule& rule, Picoseconds from, Picoseconds to) {
    // Nearly every interval of a correct capture is well clear of its
    // figure: decided here without a call.
    if (!rule.at_most && to - from >= rule.figure + period_) return Verdict::kHeld;
    return JudgeSlowly(rule, from, to);
  }
  // The same against another figure, without logging a breach (the caller
  // says it in its own words).
  Verdict JudgeQuietly(const TimingRule& rule, Picoseconds figure, Picoseconds from,
                       Picoseconds to);
  // Names `rule` as not decided (once), for what the checker cannot see.
  void Undecided(const TimingRule& rule);

  // What the undecided rules ask, since the last call.
  std::vector<std::string> TakeUndecided();
  bool HasUndecided() const { return !undecided_.empty(); }

 private:
  const char* device_;
  ViolationLog* log_;
  Picoseconds period_ = 0;
  std::vector<const char*> noted_;  // the rules named (by their text)
  std::vector<std::string> undecided_;

  Verdict JudgeSlowly(const TimingRule& rule, Picoseconds from, Picoseconds to);
};

// A rule's texts with its figure (and the measured interval) filled in.
std::string RuleAsks(const TimingRule& rule);
std::string RuleBroken(const TimingRule& rule, Picoseconds measured);

}  // namespace sim
