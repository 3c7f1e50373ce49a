// SPDX-License-Identifier: MIT
#include "sim/timing_rules.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace sim {

std::string RuleAsks(const TimingRule& rule) {
  char buf[200];
  std::snprintf(buf, sizeof buf, rule.asks, FormatDuration(rule.figure, 1).c_str());
  return buf;
}

std::string RuleBroken(const TimingRule& rule, Ticks measured, Femtoseconds tick_fs) {
  char buf[200];
  std::snprintf(buf, sizeof buf, rule.broken, FormatMeasured(measured, tick_fs).c_str(),
                FormatDuration(rule.figure, 1).c_str());
  return buf;
}

RuleChecker::RuleChecker(const char* device, ViolationLog* log, const TimingRule* rules,
                         std::size_t count)
    : device_(device), log_(log) {
  SetRules(rules, count);
}

void RuleChecker::SetRules(const TimingRule* rules, std::size_t count) {
  rows_.clear();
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
    const Ticks most = std::numeric_limits<Ticks>::max();
    // Beyond every interval when the sum does not fit: judged slowly.
    row.held_from = row.figure.ceil > most - period_ ? most : row.figure.ceil + period_;
  }
}

Verdict RuleChecker::JudgeQuietly(std::size_t rule, Ticks from, Ticks to) {
  const Row& row = rows_[rule];
  const Ticks measured = to - from;
  const Verdict v = row.rule.at_most ? JudgeAtMost(measured, row.figure, period_)
                                     : JudgeAtLeast(measured, row.figure, period_);
  if (v == Verdict::kUndecided) Undecided(rule);
  return v;
}

Verdict RuleChecker::JudgeSlowly(std::size_t rule, Ticks from, Ticks to) {
  const Verdict v = JudgeQuietly(rule, from, to);
  if (v == Verdict::kBroken) {
    RecordViolation(log_, tick_.Microseconds(to), device_,
                    RuleBroken(rows_[rule].rule, to - from, tick_.fs()));
  }
  return v;
}

void RuleChecker::Undecided(std::size_t rule) {
  const char* asks = rows_[rule].rule.asks;
  if (std::find(noted_.begin(), noted_.end(), asks) != noted_.end()) return;
  noted_.push_back(asks);
  undecided_.push_back(RuleAsks(rows_[rule].rule));
}

std::vector<std::string> RuleChecker::TakeUndecided() {
  std::vector<std::string> out;
  out.swap(undecided_);
  return out;
}

}  // namespace sim
