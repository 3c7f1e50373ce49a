// SPDX-License-Identifier: MIT
#include "sim/timing_rules.h"

#include <algorithm>
#include <cstdio>

namespace sim {

std::string RuleAsks(const TimingRule& rule) {
  char buf[200];
  std::snprintf(buf, sizeof buf, rule.asks, FormatDuration(rule.figure).c_str());
  return buf;
}

std::string RuleBroken(const TimingRule& rule, Picoseconds measured) {
  char buf[200];
  std::snprintf(buf, sizeof buf, rule.broken, FormatMeasured(measured).c_str(),
                FormatDuration(rule.figure).c_str());
  return buf;
}

Verdict RuleChecker::JudgeQuietly(const TimingRule& rule, Picoseconds figure, Picoseconds from,
                                  Picoseconds to) {
  const Picoseconds measured = to - from;
  const Verdict v = rule.at_most ? JudgeAtMost(measured, figure, period_)
                                 : JudgeAtLeast(measured, figure, period_);
  if (v == Verdict::kUndecided) Undecided(rule);
  return v;
}

Verdict RuleChecker::JudgeSlowly(const TimingRule& rule, Picoseconds from, Picoseconds to) {
  const Verdict v = JudgeQuietly(rule, rule.figure, from, to);
  if (v == Verdict::kBroken)
    RecordViolation(log_, to / kPsPerUs, device_, RuleBroken(rule, to - from));
  return v;
}

void RuleChecker::Undecided(const TimingRule& rule) {
  if (std::find(noted_.begin(), noted_.end(), rule.asks) != noted_.end()) return;
  noted_.push_back(rule.asks);
  undecided_.push_back(RuleAsks(rule));
}

std::vector<std::string> RuleChecker::TakeUndecided() {
  std::vector<std::string> out;
  out.swap(undecided_);
  return out;
}

}  // namespace sim
