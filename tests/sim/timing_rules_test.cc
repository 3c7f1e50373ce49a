// SPDX-License-Identifier: MIT
// The chips' timing tables against the data sheets' figures (typed here
// from the HD44780U and DS1620 data sheets, not read from the code), and
// every row through the one checker: at its figure and one unit beyond, on
// exact times and on sampled ones, in every unit a capture may count in.
#include "sim/timing_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/ds1620_port_rules.h"
#include "sim/hd44780_bus_rules.h"

namespace {

using sim::kFsPerNs;
using sim::Ticks;
using sim::TimingRule;
using sim::Verdict;

struct Figure {
  const char* symbol;
  std::uint64_t ns;
  bool at_most;
};

TEST(TimingRules, TablesHoldTheDataSheetsFigures) {
  const std::vector<Figure> ds1620 = {
      {"tCL", 285, false},       {"tCH", 285, false}, {"tCC", 100, false}, {"tCCH", 40, false},
      {"tCWH", 125, false},      {"tDC", 35, false},  {"tCDH", 40, false}, {"tCDD", 150, true},
      {"tTC", 750000000, false},  // the host waits for the conversion: at least 750 ms
      {"tWR", 10000000, false}};  // and for the EEPROM write: 10 ms
  ASSERT_EQ(ds1620.size(), static_cast<std::size_t>(sim::kDs1620PortRules));
  for (std::size_t i = 0; i < ds1620.size(); ++i) {
    SCOPED_TRACE(ds1620[i].symbol);
    EXPECT_STREQ(sim::kDs1620PortTiming[i].symbol, ds1620[i].symbol);
    EXPECT_EQ(sim::kDs1620PortTiming[i].figure, ds1620[i].ns * kFsPerNs);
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
                                                     {"tDHR", 5, false},
                                                     {"execution", 37000, false},
                                                     {"execution", 1520000, false}},
                                                    {{"PWEH", 230, false},
                                                     {"tAS", 40, false},
                                                     {"tAH", 10, false},
                                                     {"tDSW", 80, false},
                                                     {"tH", 10, false},
                                                     {"tcycE", 500, false},
                                                     {"tDDR", 160, true},
                                                     {"tDHR", 5, false},
                                                     {"execution", 37000, false},
                                                     {"execution", 1520000, false}}};
  const sim::Hd44780WriteTiming* columns[] = {&sim::kHd44780Below45V, &sim::kHd44780At5V};
  for (int c = 0; c < 2; ++c) {
    const auto rules = sim::Hd44780BusRulesFor(*columns[c]);
    ASSERT_EQ(hd44780[c].size(), rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
      SCOPED_TRACE(std::string(columns[c]->column) + " " + hd44780[c][i].symbol);
      EXPECT_STREQ(rules[i].symbol, hd44780[c][i].symbol);
      EXPECT_EQ(rules[i].figure, hd44780[c][i].ns * kFsPerNs);
      EXPECT_EQ(rules[i].at_most, hd44780[c][i].at_most);
    }
  }
}

// The execution time's figure by what the controller was given (HD44780U
// instruction table, 270 kHz): clear display and return home 1.52 ms,
// every other instruction and a data write 37 us.
TEST(TimingRules, ExecutionTimeByInstruction) {
  const auto rules = sim::Hd44780BusRulesFor(sim::kHd44780Below45V);
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const bool long_one = b == 0x01 || b == 0x02 || b == 0x03;
    SCOPED_TRACE(b);
    EXPECT_EQ(rules[sim::ExecutionRule(false, byte)].figure,
              (long_one ? 1520000 : 37000) * kFsPerNs);
    EXPECT_EQ(rules[sim::ExecutionRule(true, byte)].figure, 37000 * kFsPerNs) << "a data write";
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

// The units a capture may count in, from Icarus' and GHDL's femtoseconds
// to an analyser's microseconds.
constexpr sim::Femtoseconds kUnits[] = {1, 10, 100, sim::kFsPerPs, sim::kFsPerNs, sim::kFsPerUs};

// A figure in whole units: the fewest that meet it, the most within it.
Ticks UnitsAtLeast(sim::Femtoseconds figure, sim::Femtoseconds unit) {
  return (figure + unit - 1) / unit;
}
Ticks UnitsAtMost(sim::Femtoseconds figure, sim::Femtoseconds unit) {
  return figure / unit;
}

// Exact times in every unit: a minimum met at its figure (the fewest whole
// units that reach it) and broken one unit short; a maximum met at its
// figure (the most units within it) and broken one unit over. A breach is
// logged once, in the row's words with the interval as measured.
TEST(TimingRules, EveryRowAtItsFigureAndOneUnitBeyondOnExactTimes) {
  for (const sim::Femtoseconds unit : kUnits) {
    for (const TimingRule& rule : AllRows()) {
      SCOPED_TRACE(std::string(rule.symbol) + " in units of " + std::to_string(unit) + " fs");
      sim::ViolationLog log;
      sim::RuleChecker checker("dev", &log, &rule, 1);
      checker.SetTickLength(sim::TickLength(unit));
      const Ticks from = 7 * kFsPerNs / unit + 3;
      const Ticks at =
          rule.at_most ? UnitsAtMost(rule.figure, unit) : UnitsAtLeast(rule.figure, unit);
      EXPECT_EQ(checker.Judge(0, from, from + at), Verdict::kHeld);
      if (!rule.at_most && at == 0) continue;
      const Ticks beyond = rule.at_most ? at + 1 : at - 1;
      EXPECT_EQ(checker.Judge(0, from, from + beyond), Verdict::kBroken);
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0].device, "dev");
      EXPECT_EQ(log[0].what, sim::RuleBroken(rule, beyond, unit));
      // The interval as measured, in the row's unit where it names one (ms).
      const std::string measured = rule.unit != 0 ? sim::FormatInUnit(beyond, unit, rule.unit, 3)
                                                  : sim::FormatMeasured(beyond, unit);
      EXPECT_NE(log[0].what.find(measured), std::string::npos) << log[0].what;
      EXPECT_FALSE(checker.HasUndecided());
    }
  }
}

// Sampled every p units: held once even the shortest (or longest) the
// interval can have been meets the figure, broken once even the other bound
// does not, one unit short of either not decided, named once however often
// it recurs.
TEST(TimingRules, EveryRowAtItsFigureAndOneUnitBeyondOnSampledTimes) {
  constexpr Ticks kPeriod = 3;
  for (const sim::Femtoseconds unit : kUnits) {
    for (const TimingRule& rule : AllRows()) {
      SCOPED_TRACE(std::string(rule.symbol) + " in units of " + std::to_string(unit) + " fs");
      sim::ViolationLog log;
      sim::RuleChecker checker("dev", &log, &rule, 1);
      checker.SetTickLength(sim::TickLength(unit));
      checker.SetSamplePeriod(kPeriod);
      const Ticks least = UnitsAtLeast(rule.figure, unit);
      const Ticks most = UnitsAtMost(rule.figure, unit);
      std::vector<std::pair<Ticks, Verdict>> cases;
      if (rule.at_most) {
        if (most >= kPeriod) cases.push_back({most - kPeriod, Verdict::kHeld});
        if (most + 1 >= kPeriod) cases.push_back({most + 1 - kPeriod, Verdict::kUndecided});
        // Longer than measured - period: broken once that reaches the figure.
        cases.push_back({least + kPeriod - 1, Verdict::kUndecided});
        cases.push_back({least + kPeriod, Verdict::kBroken});
      } else {
        cases.push_back({least + kPeriod, Verdict::kHeld});
        cases.push_back({least + kPeriod - 1, Verdict::kUndecided});
        if (most >= kPeriod) {
          cases.push_back({most - kPeriod + 1, Verdict::kUndecided});
          cases.push_back({most - kPeriod, Verdict::kBroken});
        }
      }
      std::size_t broken = 0;
      for (const auto& [measured, verdict] : cases) {
        SCOPED_TRACE(measured);
        EXPECT_EQ(checker.Judge(0, 100, 100 + measured), verdict);
        broken += verdict == Verdict::kBroken;
      }
      EXPECT_EQ(log.size(), broken);
      EXPECT_EQ(checker.TakeUndecided(), std::vector<std::string>{sim::RuleAsks(rule)});
      EXPECT_EQ(checker.Judge(0, 100, 100 + least + kPeriod - 1), Verdict::kUndecided);
      EXPECT_TRUE(checker.TakeUndecided().empty()) << "named once in the checker's life";
    }
  }
}

}  // namespace
