// SPDX-License-Identifier: MIT
// A chip's timing rules as data, and the one checker that judges them.
//
// Each rule is a row: its data sheet symbol, its figure, whether the figure
// is a minimum or a maximum, the edge the interval runs from and the edge it
// runs to, and its two texts: what it asks (for the list of rules a capture
// cannot decide) and how a breach reads. The chips' tables are in
// hd44780_bus_rules.h and ds1620_port_rules.h; the models that watch the
// edges (Hd44780BusTiming and Hd44780 for the execution time,
// ThreeWireTiming and Ds1620 for the conversion and the EEPROM write) hand
// each interval to a RuleChecker with its row. A new rule is a row and the
// edge that ends it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sim/timing.h"
#include "sim/violation.h"

namespace sim {

struct TimingRule {
  const char* symbol;   // "tCL"
  Femtoseconds figure;  // as the data sheet gives it
  bool at_most;         // the figure is a maximum (tCDD, tDDR); else a minimum
  const char* from;     // the edge the interval is measured from: "CLK falls"
  const char* to;       // the edge it is measured to: "CLK rises"
  const char* asks;     // what the rule asks; %s the figure
  // A breach: printf's arguments are the interval as measured, the figure
  // and, for a rule about what was sent (the execution time), what came
  // and what it came after ("%3$s while %4$s ... %1$s").
  const char* broken;
  Femtoseconds unit;  // 0: intervals and figure in the unit that fits; else in this one
};

// Judges intervals against the rows of one device's table: a breach is
// logged, a rule the sample period leaves undecided is named once in the
// checker's life, never taken as held. Rules are named by their index in
// the table; each figure is turned into whole ticks once, when the tick's
// length is set, so that judging is comparing integers.
class RuleChecker {
 public:
  RuleChecker(const char* device, ViolationLog* log, const TimingRule* rules, std::size_t count);

  // The table to judge by from now on (the same rows in the same order, for
  // another supply column).
  void SetRules(const TimingRule* rules, std::size_t count);
  // Times are counted in ticks of this length (the simulator's picosecond
  // unless told).
  void SetTickLength(const TickLength& tick);
  const TickLength& tick() const { return tick_; }
  // Edge times are known to within `period` ticks (0: exact).
  void SetSamplePeriod(Ticks period);
  Ticks sample_period() const { return period_; }

  // The interval from `from` to `to` against rule `rule`; a breach is
  // logged at `to`. The verdict.
  Verdict Judge(std::size_t rule, Ticks from, Ticks to) {
    // Nearly every interval of a correct capture is well clear of its
    // figure: decided here without a call.
    const Row& row = rows_[rule];
    if (!row.rule.at_most && to - from >= row.held_from) return Verdict::kHeld;
    return JudgeSlowly(rule, from, to);
  }
  // The same without logging a breach; undecided is named as with Judge.
  // A breach is then logged with Breach, when the caller has said what came.
  Verdict JudgeQuietly(std::size_t rule, Ticks from, Ticks to) {
    const Row& row = rows_[rule];
    if (!row.rule.at_most && to - from >= row.held_from) return Verdict::kHeld;
    return JudgeQuietlySlowly(rule, from, to);
  }
  // Logs a breach of `rule` by an interval of `measured` units of
  // `unit_fs` (the tick's, or whole microseconds where only those are
  // known), dated at the board's microsecond `at_us`; `came` and `after`
  // fill a text that says what was sent.
  void Breach(std::size_t rule, Ticks measured, Femtoseconds unit_fs, std::uint64_t at_us,
              const std::string& came = {}, const std::string& after = {});
  // Names `rule` as not decided (once), for what the checker cannot see.
  void Undecided(std::size_t rule);

  const TimingRule& rule(std::size_t rule) const { return rows_[rule].rule; }

  // What the undecided rules ask, since the last call.
  std::vector<std::string> TakeUndecided();
  bool HasUndecided() const { return !undecided_.empty(); }

 private:
  struct Row {
    TimingRule rule;
    TickFigure figure;  // in ticks
    Ticks held_from;    // a minimum is held from this many ticks on (figure and period)
  };

  void Compile();
  Verdict JudgeSlowly(std::size_t rule, Ticks from, Ticks to);
  Verdict JudgeQuietlySlowly(std::size_t rule, Ticks from, Ticks to);

  const char* device_;
  ViolationLog* log_;
  TickLength tick_;
  Ticks period_ = 0;
  std::vector<Row> rows_;
  std::vector<std::string> noted_;  // the rules named (by their text)
  std::vector<std::string> undecided_;
};

// A rule's texts with its figure (and the measured interval, `measured`
// ticks of `tick_fs` femtoseconds, and what came after what) filled in.
std::string RuleAsks(const TimingRule& rule);
std::string RuleBroken(const TimingRule& rule, Ticks measured, Femtoseconds tick_fs,
                       const std::string& came = {}, const std::string& after = {});
// The figure of a rule as its texts give it ("450 ns", "750 ms").
std::string RuleFigure(const TimingRule& rule);

}  // namespace sim
