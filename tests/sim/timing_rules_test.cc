// SPDX-License-Identifier: MIT
// The chips' timing tables against the data sheets' figures (typed here
// from the HD44780U and DS1620 data sheets, not read from the code), and
// every row through the one checker: at its figure and one unit beyond, on
// exact times and on sampled ones.
#include "sim/timing_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/ds1620_port_rules.h"
#include "sim/hd44780_bus_rules.h"

namespace {

using sim::kPsPerNs;
using sim::TimingRule;
using sim::Verdict;

struct Figure {
  const char* symbol;
  unsigned ns;
  bool at_most;
};

TEST(TimingRules, TablesHoldTheDataSheetsFigures) {
  const std::vector<Figure> ds1620 = {
      {"tCL", 285, false},  {"tCH", 285, false}, {"tCC", 100, false}, {"tCCH", 40, false},
      {"tCWH", 125, false}, {"tDC", 35, false},  {"tCDH", 40, false}, {"tCDD", 150, true}};
  ASSERT_EQ(ds1620.size(), static_cast<std::size_t>(sim::kDs1620PortRules));
  for (std::size_t i = 0; i < ds1620.size(); ++i) {
    SCOPED_TRACE(ds1620[i].symbol);
    EXPECT_STREQ(sim::kDs1620PortTiming[i].symbol, ds1620[i].symbol);
    EXPECT_EQ(sim::kDs1620PortTiming[i].figure, ds1620[i].ns * kPsPerNs);
    EXPECT_EQ(sim::kDs1620PortTiming[i].at_most, ds1620[i].at_most);
  }
  // HD44780U bus timing: VCC 2.7-4.5 V, then 4.5-5.5 V.
  const std::vector<std::vector<Figure>> hd44780 = {{{"PWEH", 450, false},
                                                     {"tAS", 60, false},
                                                     {"tAH", 20, false},
                                                     {"tDSW", 195, false},
                                                     {"tH", 10, false},
                                                     {"tcycE", 1000, false},
                                                     {"tDDR", 360, true},
                                                     {"tDHR", 5, false}},
                                                    {{"PWEH", 230, false},
                                                     {"tAS", 40, false},
                                                     {"tAH", 10, false},
                                                     {"tDSW", 80, false},
                                                     {"tH", 10, false},
                                                     {"tcycE", 500, false},
                                                     {"tDDR", 160, true},
                                                     {"tDHR", 5, false}}};
  const sim::Hd44780WriteTiming* columns[] = {&sim::kHd44780Below45V, &sim::kHd44780At5V};
  for (int c = 0; c < 2; ++c) {
    const auto rules = sim::Hd44780BusRulesFor(*columns[c]);
    ASSERT_EQ(hd44780[c].size(), rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
      SCOPED_TRACE(std::string(columns[c]->column) + " " + hd44780[c][i].symbol);
      EXPECT_STREQ(rules[i].symbol, hd44780[c][i].symbol);
      EXPECT_EQ(rules[i].figure, hd44780[c][i].ns * kPsPerNs);
      EXPECT_EQ(rules[i].at_most, hd44780[c][i].at_most);
    }
  }
}

std::vector<TimingRule> AllRows() {
  std::vector<TimingRule> rows(std::begin(sim::kDs1620PortTiming),
                               std::end(sim::kDs1620PortTiming));
  for (const auto* column : {&sim::kHd44780Below45V, &sim::kHd44780At5V}) {
    for (const TimingRule& r : sim::Hd44780BusRulesFor(*column)) rows.push_back(r);
  }
  return rows;
}

// Exact times: a minimum met at its figure and broken one picosecond
// short; a maximum met at its figure and broken one picosecond over. A
// breach is logged once, in the row's words with the interval as measured.
TEST(TimingRules, EveryRowAtItsFigureAndOneUnitBeyondOnExactTimes) {
  for (const TimingRule& rule : AllRows()) {
    SCOPED_TRACE(rule.symbol);
    sim::ViolationLog log;
    sim::RuleChecker checker("dev", &log);
    const sim::Picoseconds from = 7 * kPsPerNs;
    EXPECT_EQ(checker.Judge(rule, from, from + rule.figure), Verdict::kHeld);
    const sim::Picoseconds beyond = rule.at_most ? rule.figure + 1 : rule.figure - 1;
    EXPECT_EQ(checker.Judge(rule, from, from + beyond), Verdict::kBroken);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].device, "dev");
    EXPECT_EQ(log[0].what, sim::RuleBroken(rule, beyond));
    EXPECT_NE(log[0].what.find(sim::FormatMeasured(beyond)), std::string::npos) << log[0].what;
    EXPECT_FALSE(checker.HasUndecided());
  }
}

// Sampled every p: held once even the shortest (or longest) the interval
// can have been meets the figure, broken once even the other bound does
// not, and between them not decided, named once however often it recurs.
TEST(TimingRules, EveryRowOnSampledTimes) {
  constexpr sim::Picoseconds kPeriod = 41667;  // 24 MHz
  for (const TimingRule& rule : AllRows()) {
    SCOPED_TRACE(rule.symbol);
    sim::ViolationLog log;
    sim::RuleChecker checker("dev", &log);
    checker.SetSamplePeriod(kPeriod);
    const sim::Picoseconds f = rule.figure;
    const sim::Picoseconds held = rule.at_most ? (f > kPeriod ? f - kPeriod : 0) : f + kPeriod;
    EXPECT_EQ(checker.Judge(rule, 0, held), Verdict::kHeld);
    const sim::Picoseconds broken =
        rule.at_most ? f + kPeriod + 1 : (f > kPeriod ? f - kPeriod : 0);
    if (rule.at_most || f > kPeriod) {
      EXPECT_EQ(checker.Judge(rule, 0, broken), Verdict::kBroken);
    }
    EXPECT_EQ(checker.Judge(rule, 0, f), Verdict::kUndecided);
    EXPECT_EQ(checker.Judge(rule, 0, f), Verdict::kUndecided);
    EXPECT_EQ(checker.TakeUndecided(), std::vector<std::string>{sim::RuleAsks(rule)});
    EXPECT_TRUE(checker.TakeUndecided().empty()) << "named once in the checker's life";
  }
}

}  // namespace
