// SPDX-License-Identifier: MIT
#include "sim/timing_rules.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace sim {

std::string RuleFigure(const TimingRule& rule) {
  // The figure is already in femtoseconds, so it is handed over as a count of ticks 1 fs long.
  return rule.unit != 0 ? FormatInUnit(rule.figure, 1, rule.unit, 0)
                        : FormatDuration(rule.figure, 1);
}

std::string RuleAsks(const TimingRule& rule) {
  char buf[200];
  // The row's text is itself the format string: it may use one %s at most, and a literal percent
  // sign has to be doubled. Text past 199 characters is cut.
  std::snprintf(buf, sizeof buf, rule.asks, RuleFigure(rule).c_str());
  return buf;
}

std::string RuleBroken(const TimingRule& rule, Ticks measured, Femtoseconds tick_fs,
                       const std::string& came, const std::string& after) {
  const std::string interval = rule.unit != 0 ? FormatInUnit(measured, tick_fs, rule.unit, 3)
                                              : FormatMeasured(measured, tick_fs);
  char buf[300];
  std::snprintf(buf, sizeof buf, rule.broken, interval.c_str(), RuleFigure(rule).c_str(),
                came.c_str(), after.c_str());
  return buf;
}

RuleChecker::RuleChecker(const char* device, ViolationLog* log, const TimingRule* rules,
                         std::size_t count)
    : device_(device), log_(log) {
  SetRules(rules, count);
}

void RuleChecker::SetRules(const TimingRule* rules, std::size_t count) {
  rows_.clear();
  // The zero is only a placeholder. Judged before Compile, a minimum would count as held by every
  // interval.
  for (std::size_t i = 0; i < count; ++i) rows_.push_back({rules[i], {}, 0});
  Compile();
}

void RuleChecker::SetTickLength(const TickLength& tick) {
  tick_ = tick;
  Compile();
}

void RuleChecker::SetSamplePeriod(Ticks period) {
  period_ = period;
  Compile();
}

void RuleChecker::Compile() {
  for (Row& row : rows_) {
    row.figure = InTicks(row.rule.figure, tick_);
    // With a figure of 450 ticks and a period of 10, a minimum is held from 460 on; 455 goes to
    // the slow path. Comparing with most - period_ keeps the sum from overflowing.
    const Ticks most = std::numeric_limits<Ticks>::max();
    // Beyond every interval when the sum does not fit: judged slowly.
    row.held_from = row.figure.ceil > most - period_ ? most : row.figure.ceil + period_;
  }
}

Verdict RuleChecker::JudgeQuietlySlowly(std::size_t rule, Ticks from, Ticks to) {
  const Row& row = rows_[rule];
  const Ticks measured = to - from;
  // Maximum rules always end up here, as the inline shortcut in the header covers minimums alone.
  const Verdict v = row.rule.at_most ? JudgeAtMost(measured, row.figure, period_)
                                     : JudgeAtLeast(measured, row.figure, period_);
  if (v == Verdict::kUndecided) Undecided(rule);
  return v;
}

Verdict RuleChecker::JudgeSlowly(std::size_t rule, Ticks from, Ticks to) {
  const Verdict v = JudgeQuietlySlowly(rule, from, to);
  if (v == Verdict::kBroken) Breach(rule, to - from, tick_.fs(), tick_.Microseconds(to));
  return v;
}

void RuleChecker::Breach(std::size_t rule, Ticks measured, Femtoseconds unit_fs,
                         std::uint64_t at_us, const std::string& came, const std::string& after) {
  RecordViolation(log_, at_us, device_,
                  RuleBroken(rows_[rule].rule, measured, unit_fs, came, after));
}

// Rows that ask the same (one rule with a figure per instruction) are named
// once between them.
void RuleChecker::Undecided(std::size_t rule) {
  const char* asks = rows_[rule].rule.asks;
  // noted_ holds strings, so this compares the text and not the pointer. The figure listed is that
  // of the first row to come up undecided.
  if (std::find(noted_.begin(), noted_.end(), asks) != noted_.end()) return;
  noted_.emplace_back(asks);
  undecided_.push_back(RuleAsks(rows_[rule].rule));
}

std::vector<std::string> RuleChecker::TakeUndecided() {
  std::vector<std::string> out;
  // noted_ stays as it is, so a rule taken here is not listed again later, even after SetRules.
  out.swap(undecided_);
  return out;
}

}  // namespace sim
