// SPDX-License-Identifier: MIT
// Each rule the models check, broken once in a small capture: lptcheck
// reports it, by what it says and at the time the capture shows it, and
// nothing else. The captures are in nanoseconds, fine enough for every
// minimum; at a coarser resolution a rule that cannot be decided is listed
// once as not checked and never reported broken.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sim/ds1620_port_rules.h"
#include "sim/hd44780_bus_rules.h"
#include "tests/lptcheck/capture.h"

namespace {

using lptcheck::Event;
using lptcheck_test::Capture;
using lptcheck_test::Decode;
using lptcheck_test::Decoded;

// One violation a case must produce. `says` is looked up as a substring of the event's detail, so
// it may leave out the rest of the message, while `at` has to match exactly.
struct Expected {
  std::string says;  // part of the violation's text
  std::uint64_t at;  // in the capture's time units
};

// `build` drives the signals on the given capture and returns the violations in the order they
// must be reported. Returning them from the same function lets a case use times that LcdWrite and
// Ds1620 only give back while the capture is being built.
struct Case {
  const char* name;
  std::function<std::vector<Expected>(Capture&)> build;
};

const Case kCases[] = {
    {"E pulse too short",
     [](Capture& c) {
       // E is high from 1000 to 1200, which is 200 ns. The width is known only when E falls, so
       // the report carries the time of the fall. The data is set 700 ns before that and keeps its
       // own 195 ns rule.
       c.Set(500, "D", 0x0C).Set(1000, "E", 1).Set(1200, "E", 0);
       return std::vector<Expected>{{"E pulse of 200 ns, shorter than 450 ns", 1200}};
     }},
    {"RS set-up before E rises",
     [](Capture& c) {
       // RS changes at 1000 and E rises at 1030, so the 30 ns are measured and reported at the
       // rise. The pulse then lasts 970 ns, so its width adds no second violation.
       c.Set(500, "D", 0x0C).Set(1000, "RS_DQ", 1).Set(1030, "E", 1).Set(2000, "E", 0);
       return std::vector<Expected>{{"RS changed 30 ns before E rose, set-up time is 60 ns", 1030}};
     }},
    {"data set-up before E falls",
     [](Capture& c) {
       // Data may change while E is high; what counts is the distance to the fall, here 1600 -
       // 1500 = 100 ns. The pulse of 600 ns is long enough.
       c.Set(1000, "E", 1).Set(1500, "D", 0x41).Set(1600, "E", 0);
       return std::vector<Expected>{
           {"data changed 100 ns before E fell, set-up time is 195 ns", 1600}};
     }},
    {"RS changed while E is high",
     [](Capture& c) {
       // Unlike data, RS must hold still for the whole pulse. The violation is timed at the change
       // itself, not at an edge of E.
       c.Set(500, "D", 0x0C).Set(1000, "E", 1).Set(1300, "RS_DQ", 1).Set(2000, "E", 0);
       return std::vector<Expected>{{"RS changed while E was high", 1300}};
     }},
    {"RS hold after E falls",
     [](Capture& c) {
       // LcdWrite returns the time at which E fell, so hold times can be counted from it without
       // knowing the helper's own timing.
       const std::uint64_t fell = c.LcdWrite(1000, false, 0x38);
       c.Set(fell + 10, "RS_DQ", 1);
       return std::vector<Expected>{
           {"RS changed 10 ns after E fell, hold time is 20 ns", fell + 10}};
     }},
    {"data hold after E falls",
     [](Capture& c) {
       const std::uint64_t fell = c.LcdWrite(1000, false, 0x38);
       c.Set(fell + 5, "D", 0);
       return std::vector<Expected>{
           {"data changed 5 ns after E fell, hold time is 10 ns", fell + 5}};
     }},
    {"RS changed with the falling edge of E",
     [](Capture& c) {
       // Both changes carry the same time stamp, with E set first. This must give the one message
       // about the edge and not a hold violation of 0 ns as well.
       c.Set(500, "D", 0x0C).Set(1000, "E", 1).Set(2000, "E", 0).Set(2000, "RS_DQ", 1);
       return std::vector<Expected>{{"RS changed at the falling edge of E", 2000}};
     }},
    {"instruction while the controller executes",
     [](Capture& c) {
       // The second write starts 100 us after the first, well inside the 1.52 ms of the clear. It
       // is reported when its own E pulse falls, the moment the controller would take it.
       c.LcdWrite(1000, false, 0x01);  // clear: 1.52 ms
       const std::uint64_t fell = c.LcdWrite(101000, false, 0x0C);
       return std::vector<Expected>{
           {"instruction 0x0C while the last instruction 0x01 is still executing", fell}};
     }},
    {"DDRAM address beyond the two lines",
     [](Capture& c) {
       // 0x38 selects two lines, on which the rule depends. 0xB0 is the set-address bit 0x80 plus
       // address 0x30, which lies in the gap between the end of line one at 0x27 and the start of
       // line two at 0x40. The 100 us between the writes keep the busy rule out of it.
       c.LcdWrite(1000, false, 0x38);
       const std::uint64_t fell = c.LcdWrite(101000, false, 0xB0);
       return std::vector<Expected>{{"DDRAM address 0x30 does not exist with two lines", fell}};
     }},
    {"instruction 0x00",
     [](Capture& c) {
       const std::uint64_t fell = c.LcdWrite(5000, false, 0x00);
       return std::vector<Expected>{{"instruction 0x00 is no instruction", fell}};
     }},
    {"E pulse inside a DS1620 transaction",
     [](Capture& c) {
       // One mistake breaks two rules here: the E pulse falls while /RST is high, and /RST then
       // falls without a single CLK pulse, hence 0 of 8 bits.
       c.Set(500, "D", 0x0C)
           .Set(1000, "RST", 1)
           .Set(2000, "E", 1)
           .Set(3000, "E", 0)
           .Set(4000, "RST", 0);
       return std::vector<Expected>{{"E pulse while a DS1620 transaction is open", 3000},
                                    {"transaction ended after 0 of 8 command bits", 4000}};
     }},
    {"CLK outside a transaction",
     [](Capture& c) {
       // CLK rests high in the capture, so setting it to 0 is a falling edge, and /RST has not
       // been raised.
       c.Set(1000, "CLK", 0);
       return std::vector<Expected>{{"CLK fell while /RST is low", 1000}};
     }},
    {"transaction ended inside the command",
     [](Capture& c) {
       // The last argument is the number of bits to clock, and the return value is the time /RST
       // falls. Only then is it certain that no further command bits follow.
       const std::uint64_t end = c.Ds1620(1000, 0x05, 3);
       return std::vector<Expected>{{"transaction ended after 3 of 8 command bits", end}};
     }},
    {"unknown command",
     [](Capture& c) {
       // The command is complete at the eighth rise of CLK, so that is when it can be called
       // unknown. Ds1620 stores this time through the pointer.
       std::uint64_t rise8 = 0;
       c.Ds1620(1000, 0x55, 8, &rise8);
       return std::vector<Expected>{{"unknown command 0x55", rise8}};
     }},
    {"write cut short",
     [](Capture& c) {
       // The command sits in the low byte and the data starts at bit 8. Of the 12 bits clocked, 8
       // are the command, which leaves 4 of the 9 data bits.
       const std::uint64_t end = c.Ds1620(1000, 0x01 | (0x0F << 8), 12);
       return std::vector<Expected>{{"write TH (0x01) cut short after 4 of 9 data bits", end}};
     }},
    {"EEPROM write while the last one is in progress",
     [](Capture& c) {
       // 17 bits are 8 of command and 9 of data, so the first write is complete and starts the
       // EEPROM cycle. The second is reported as soon as its command is known, at its eighth rise,
       // not when its data has arrived.
       const std::uint64_t end = c.Ds1620(1000, 0x01 | (50 << 8), 17);
       std::uint64_t rise8 = 0;
       c.Ds1620(end + 1000000, 0x02 | (40 << 8), 17, &rise8);  // 1 ms later; it takes 10
       return std::vector<Expected>{{"EEPROM write started while one is in progress", rise8}};
     }},
    {"E cycle shorter than tcycE",
     [](Capture& c) {
       // The rises at 1000 and 1800 are 800 ns apart, though each pulse of 500 ns is wide enough.
       // The second instruction also arrives 800 ns after the first was taken at 1500, too soon
       // for it to have finished, so two violations are due.
       c.Set(500, "D", 0x0C)
           .Set(1000, "E", 1)
           .Set(1500, "E", 0)
           .Set(1800, "E", 1)
           .Set(2300, "E", 0);
       return std::vector<Expected>{
           {"E cycle of 800 ns (rise to rise), shorter than 1 us (tcycE)", 1800},
           {"instruction 0x0C while the last instruction 0x0C is still executing", 2300}};
     }},
    {"CLK low shorter than tCL",
     [](Capture& c) {
       // CLK is low from 2000 to 2200. Its one rising edge clocks in one bit, so ending the
       // transaction there also reports 1 of 8; the other short CLK cases carry the same second
       // violation.
       c.Set(1000, "RST", 1).Set(2000, "CLK", 0).Set(2200, "CLK", 1).Set(3000, "RST", 0);
       return std::vector<Expected>{{"CLK low for 200 ns, shorter than 285 ns (tCL)", 2200},
                                    {"transaction ended after 1 of 8 command bits", 3000}};
     }},
    {"CLK high shorter than tCH",
     [](Capture& c) {
       // CLK is high from 3000 to 3100 and the width is reported at the fall. The low phase after
       // it lasts 900 ns and is fine. Two rises make 2 of 8 bits.
       c.Set(1000, "RST", 1).Set(2000, "CLK", 0).Set(3000, "CLK", 1).Set(3100, "CLK", 0);
       c.Set(4000, "CLK", 1).Set(5000, "RST", 0);
       return std::vector<Expected>{{"CLK high for 100 ns, shorter than 285 ns (tCH)", 3100},
                                    {"transaction ended after 2 of 8 command bits", 5000}};
     }},
    {"first CLK edge sooner than tCC after /RST rose",
     [](Capture& c) {
       c.Set(1000, "RST", 1).Set(1050, "CLK", 0).Set(2050, "CLK", 1).Set(3000, "RST", 0);
       return std::vector<Expected>{
           {"first CLK edge 50 ns after /RST rose, set-up time is 100 ns (tCC)", 1050},
           {"transaction ended after 1 of 8 command bits", 3000}};
     }},
    {"/RST falling sooner than tCCH after the last CLK edge",
     [](Capture& c) {
       // Both violations fall on the same time stamp, so the order in the list matters: the hold
       // time comes before the unfinished command.
       c.Set(1000, "RST", 1).Set(2000, "CLK", 0).Set(3000, "CLK", 1).Set(3020, "RST", 0);
       return std::vector<Expected>{
           {"/RST fell 20 ns after the last CLK edge, hold time is 40 ns (tCCH)", 3020},
           {"transaction ended after 1 of 8 command bits", 3020}};
     }},
    // Edges on one time stamp are no interval at all.
    {"a CLK edge with /RST rising",
     [](Capture& c) {
       c.Set(1000, "RST", 1).Set(1000, "CLK", 0).Set(2000, "CLK", 1).Set(3000, "RST", 0);
       return std::vector<Expected>{
           {"first CLK edge 0 ns after /RST rose, set-up time is 100 ns (tCC)", 1000},
           {"transaction ended after 1 of 8 command bits", 3000}};
     }},
    {"a CLK edge with /RST falling",
     [](Capture& c) {
       c.Set(1000, "RST", 1).Set(2000, "CLK", 0).Set(3000, "CLK", 1).Set(4000, "CLK", 0);
       c.Set(5000, "CLK", 1).Set(5000, "RST", 0);
       return std::vector<Expected>{
           {"/RST fell 0 ns after the last CLK edge, hold time is 40 ns (tCCH)", 5000},
           {"transaction ended after 1 of 8 command bits", 5000}};
     }},
    // The chip takes no bit on a CLK rise at the time /RST falls: the
    // write lacks its last bit, and nothing is written.
    {"a TH write cut by /RST on its last CLK rise",
     [](Capture& c) {
       const std::uint32_t bits = 0x01 | (60u << 8);  // write TH 30.0 C
       c.Set(1000, "RST", 1);
       std::uint64_t rise = 0;
       for (int i = 0; i < 17; ++i) {
         const std::uint64_t fall = 2000 + 2000 * static_cast<std::uint64_t>(i);
         rise = fall + 1000;
         c.Set(fall, "CLK", 0).Set(fall, "RS_DQ", (bits >> i) & 1).Set(rise, "CLK", 1);
       }
       c.Set(rise, "RST", 0);
       return std::vector<Expected>{
           {"/RST fell 0 ns after the last CLK edge, hold time is 40 ns (tCCH)", rise},
           {"write TH (0x01) cut short after 8 of 9 data bits; nothing written", rise}};
     }},
    {"/RST low shorter than tCWH between transactions",
     [](Capture& c) {
       // 0xEE takes no data, so 8 bits make a complete transaction and the gap of 100 ns between
       // the two is the one thing wrong.
       const std::uint64_t end = c.Ds1620(1000, 0xEE, 8);
       c.Ds1620(end + 100, 0xEE, 8);
       return std::vector<Expected>{
           {"/RST low for 100 ns between transactions, shorter than 125 ns (tCWH)", end + 100}};
     }},
    {"DQ set up shorter than tDC",
     [](Capture& c) {
       c.Set(1000, "RST", 1).Set(2000, "CLK", 0).Set(2980, "RS_DQ", 1).Set(3000, "CLK", 1);
       c.Set(4000, "RST", 0);
       return std::vector<Expected>{
           {"DQ changed 20 ns before CLK rose, set-up time is 35 ns (tDC)", 3000},
           {"transaction ended after 1 of 8 command bits", 4000}};
     }},
    {"DQ changed with the rising edge of CLK",
     [](Capture& c) {
       c.Set(1000, "RST", 1).Set(2000, "CLK", 0).Set(3000, "RS_DQ", 1).Set(3000, "CLK", 1);
       c.Set(4000, "RST", 0);
       return std::vector<Expected>{
           {"DQ changed 0 ns before CLK rose, set-up time is 35 ns (tDC)", 3000},
           {"transaction ended after 1 of 8 command bits", 4000}};
     }},
    {"DQ held shorter than tCDH",
     [](Capture& c) {
       // DQ goes high together with the fall of CLK, 1000 ns before the rise, so its set-up time
       // is kept. Only the change 10 ns after the rise is too early.
       c.Set(1000, "RST", 1).Set(2000, "CLK", 0).Set(2000, "RS_DQ", 1).Set(3000, "CLK", 1);
       c.Set(3010, "RS_DQ", 0).Set(4000, "RST", 0);
       return std::vector<Expected>{
           {"DQ changed 10 ns after CLK rose, hold time is 40 ns (tCDH)", 3010},
           {"transaction ended after 1 of 8 command bits", 4000}};
     }},
};

TEST(LptcheckViolations, EachBrokenRuleIsReportedAtItsTime) {
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    Capture c("1 ns");
    const std::vector<Expected> expected = k.build(c);
    const Decoded d = Decode(c.Vcd());
    ASSERT_TRUE(d.ok) << d.problem.line << ": " << d.problem.what;
    std::vector<const Event*> found;
    for (const Event& e : d.events) {
      if (e.kind == Event::Kind::kViolation) found.push_back(&e);
      EXPECT_NE(e.kind, Event::Kind::kNotChecked) << e.name << " at 1 ns";
    }
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NE(found[i]->detail.find(expected[i].says), std::string::npos) << found[i]->detail;
      EXPECT_EQ(found[i]->t, expected[i].at) << found[i]->detail;
    }
    EXPECT_EQ(d.summary.violations, expected.size());
  }
}

// The counterpart of the table: the same helpers with 40 us between LCD writes must raise nothing.
// This shows that the violations above come from the changes each case makes and not from LcdWrite
// or Ds1620.
TEST(LptcheckViolations, CorrectCyclesBreakNothing) {
  Capture c("1 ns");
  std::uint64_t t = 1000;
  for (std::uint8_t b : {0x38, 0x0C, 0x06}) t = c.LcdWrite(t, false, b) + 40000;
  for (char ch : std::string("ok")) t = c.LcdWrite(t, true, static_cast<std::uint8_t>(ch)) + 40000;
  c.Ds1620(t, 0xEE, 8);
  const Decoded d = Decode(c.Vcd());
  ASSERT_TRUE(d.ok);
  for (const Event& e : d.events) {
    EXPECT_NE(e.kind, Event::Kind::kViolation) << e.detail;
    EXPECT_NE(e.kind, Event::Kind::kNotChecked) << e.name;
  }
  EXPECT_EQ(d.summary.lines[0], "ok              ");
}

// Sampled at 1 MHz, a pulse seen as one sample long lasted anywhere from 0
// to 2 us: the 450 ns minimum is neither held nor broken. It is named once
// however often it recurs, and a pulse of 3 samples is held. A sample
// period above the shortest E and CLK pulses the rules allow means such
// pulses may fall between samples: said once, from the start.
TEST(LptcheckViolations, RuleTheResolutionCannotDecideIsNamedOnceAndNotCounted) {
  Capture c("1 us");
  c.Set(5, "D", 0x0C).Set(10, "E", 1).Set(11, "E", 0).Set(100, "E", 1).Set(101, "E", 0);
  c.Set(200, "E", 1).Set(203, "E", 0);
  const Decoded d = Decode(c.Vcd(), {}, lptcheck::TimeBase{false, 1e6});
  ASSERT_TRUE(d.ok);
  std::vector<std::pair<std::string, sim::Ticks>> named;
  for (const Event& e : d.events) {
    EXPECT_NE(e.kind, Event::Kind::kViolation) << e.detail;
    if (e.kind == Event::Kind::kNotChecked) named.emplace_back(e.name, e.t);
  }
  const std::vector<std::pair<std::string, sim::Ticks>> expected = {
      {"every E pulse seen (E high at least 450 ns)", 0},
      {"every CLK pulse seen (CLK high and low at least 285 ns)", 0},
      {"E high for at least 450 ns", 11},  // in the capture's microseconds
  };
  EXPECT_EQ(named, expected);
  EXPECT_EQ(d.summary.not_checked, 3u);
  EXPECT_EQ(d.summary.violations, 0u);
  // At 4 MHz (250 ns) neither a 450 ns E pulse nor a 285 ns CLK pulse can
  // hide between samples.
  Capture clean("1 ns");
  clean.LcdWrite(1000, false, 0x0C);
  const Decoded fine = Decode(clean.Vcd(), {}, lptcheck::TimeBase{false, 4e6});
  std::vector<std::string> fine_named;
  for (const Event& e : fine.events) {
    if (e.kind == Event::Kind::kNotChecked && e.name.rfind("every", 0) == 0) {
      fine_named.push_back(e.name);
    }
  }
  EXPECT_EQ(fine_named, std::vector<std::string>{});
}

// A comment with the analyser's sample rate makes the resolution coarser
// than the timescale says: at 1 MHz in a 1 ns file, a 200 ns pulse is
// undecided, not broken.
TEST(LptcheckViolations, SampleRateCommentSetsTheResolution) {
  Capture c("1 ns");
  c.Set(500, "D", 0x0C).Set(1000, "E", 1).Set(1200, "E", 0);
  std::string vcd = "$comment\n  Acquisition with 12/16 channels at 1 MHz\n$end\n" + c.Vcd();
  const Decoded d = Decode(vcd);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.summary.violations, 0u);
  // The pulse and the data's 700 ns before its end, both within 1 us.
  std::vector<std::string> named;
  for (const Event& e : d.events) {
    if (e.kind == Event::Kind::kNotChecked) named.push_back(e.name);
  }
  EXPECT_EQ(named, (std::vector<std::string>{
                       "every E pulse seen (E high at least 450 ns)",
                       "every CLK pulse seen (CLK high and low at least 285 ns)",
                       "E high for at least 450 ns", "data stable from 195 ns before E falls"}));
}

// The rules on what the DS1620 sends and on its conversion time. Each
// capture sends a command and reads 9 bits; the PC lets DQ go high after
// the 8th rise and the chip's bits follow each CLK fall, `late` ns after it.
std::uint64_t Read(Capture& c, std::uint64_t t, std::uint8_t command, std::uint16_t value,
                   std::uint64_t late = 0) {
  // Bits go out lowest first, one every 2000 ns, with CLK low for the first half. `fall` is the
  // time of the next falling edge throughout, so after both loops it is where /RST drops, and that
  // is returned.
  c.Set(t, "RST", 1);
  std::uint64_t fall = t + 1000;
  for (int i = 0; i < 8; ++i, fall += 2000) {
    c.Set(fall, "CLK", 0).Set(fall, "RS_DQ", (command >> i) & 1).Set(fall + 1000, "CLK", 1);
  }
  // The eighth rise was at fall - 1000, so DQ is released 100 ns after it, which keeps the 40 ns
  // hold time of the last command bit.
  c.Set(fall - 900, "RS_DQ", 1);  // released
  for (int i = 0; i < 9; ++i, fall += 2000) {
    // `late` delays DQ alone. It has to stay below 1000 so that the bit is on the line before the
    // rise of CLK that ends its low phase.
    c.Set(fall, "CLK", 0).Set(fall + late, "RS_DQ", (value >> i) & 1).Set(fall + 1000, "CLK", 1);
  }
  c.Set(fall, "RST", 0).Set(fall + 100, "RS_DQ", 1);
  return fall;
}

TEST(LptcheckViolations, WhatTheChipSendsAndTheConversionTime) {
  constexpr std::uint64_t kMs = 1000000;  // in the capture's 1 ns units
  const struct {
    const char* name;
    std::function<void(Capture&)> build;
    std::vector<std::string> violations;
    std::vector<std::string> not_checked;
  } kReads[] = {
      {"read TH, bits on time", [](Capture& c) { Read(c, 1000, 0xA1, 0x032, 100); }, {}, {}},
      {"read TH, the one change of DQ 400 ns after CLK fell",
       [](Capture& c) { Read(c, 1000, 0xA1, 0x000, 400); },
       {"DQ valid 400 ns after CLK fell, later than 150 ns (tCDD)"},
       {}},
      {"temperature read 100 ms after a start",
       [&](Capture& c) {
         const std::uint64_t end = c.Ds1620(1000, 0xEE, 8);
         Read(c, end + 100 * kMs, 0xAA, 0x02F);
       },
       {"temperature read 100.0"},
       {}},
      {"temperature read 800 ms after a start",
       [&](Capture& c) {
         const std::uint64_t end = c.Ds1620(1000, 0xEE, 8);
         Read(c, end + 800 * kMs, 0xAA, 0x02F);
       },
       {},
       {}},
      {"temperature read with no start in the capture",
       [](Capture& c) { Read(c, 1000, 0xAA, 0x02F); },
       {},
       {"temperature read after a finished conversion (tTC)"}},
  };
  for (const auto& k : kReads) {
    SCOPED_TRACE(k.name);
    Capture c("1 ns");
    k.build(c);
    const Decoded d = Decode(c.Vcd());
    ASSERT_TRUE(d.ok) << d.problem.what;
    std::vector<std::string> violations, not_checked;
    for (const Event& e : d.events) {
      if (e.kind == Event::Kind::kViolation) violations.push_back(e.detail);
      // Undecided rules whose name starts with "DQ left to" are left out of the comparison, so the
      // table need not list them for each read.
      if (e.kind == Event::Kind::kNotChecked && e.name.rfind("DQ left to", 0) != 0) {
        not_checked.push_back(e.name);
      }
    }
    ASSERT_EQ(violations.size(), k.violations.size()) << (violations.empty() ? "" : violations[0]);
    for (std::size_t i = 0; i < violations.size(); ++i) {
      // Violations are compared by their beginning, which lets the table stop at "temperature read
      // 100.0"; the names of undecided rules must match in full.
      EXPECT_EQ(violations[i].rfind(k.violations[i], 0), 0u) << violations[i];
    }
    EXPECT_EQ(not_checked, k.not_checked);
  }
}

// The start of a conversion and of an EEPROM write are judged to the
// capture's own unit, wherever they fall: in a 1 ps capture whose starts
// are not on a whole microsecond, one unit short of 750 ms or 10 ms is
// broken and the figure itself held.
TEST(LptcheckViolations, ConversionAndEepromTimesToTheLastUnit) {
  constexpr std::uint64_t kNs = 1000;  // in the capture's 1 ps units
  constexpr std::uint64_t kMs = 1000000 * kNs;
  constexpr std::uint64_t kReadRise8 = 16000 * kNs;  // /RST rise to the 8th CLK rise
  const struct {
    const char* name;
    std::int64_t off;  // units from the figure
    std::vector<std::string> violations;
  } kCases[] = {
      {"read at 750 ms", 0, {}},
      {"read 1 ps before 750 ms",
       -1,
       {"temperature read 749.999999999 ms after the conversion started, before it can have "
        "ended (up to 750 ms, tTC)"}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    Capture c("1 ps");
    std::uint64_t start = 0;
    c.Ds1620(1000500, 0xEE, 8, &start, kNs);  // its 8th rise on no whole microsecond
    const std::uint64_t read = start + 750 * kMs + static_cast<std::uint64_t>(k.off) - kReadRise8;
    c.Ds1620(read, 0xAA, 17, nullptr, kNs);
    const Decoded d = Decode(c.Vcd());
    ASSERT_TRUE(d.ok) << d.problem.what;
    std::vector<std::string> found;
    for (const Event& e : d.events) {
      if (e.kind == Event::Kind::kViolation) found.push_back(e.detail);
    }
    EXPECT_EQ(found, k.violations);
  }
  const struct {
    const char* name;
    std::int64_t off;
    std::vector<std::string> violations;
  } kWrites[] = {
      {"second write 10 ms after", 0, {}},
      {"second write 1 ps before 10 ms",
       -1,
       {"EEPROM write started while one is in progress (/RST rose 9999999.999 ns after the last "
        "write began; it takes 10 ms)"}},
  };
  for (const auto& k : kWrites) {
    SCOPED_TRACE(k.name);
    Capture c("1 ps");
    const std::uint64_t first_end = c.Ds1620(1000500, 0x01 | (60u << 8), 17, nullptr, kNs);
    c.Ds1620(first_end + 10 * kMs + static_cast<std::uint64_t>(k.off), 0x02 | (40u << 8), 17,
             nullptr, kNs);
    const Decoded d = Decode(c.Vcd());
    ASSERT_TRUE(d.ok) << d.problem.what;
    std::vector<std::string> found;
    for (const Event& e : d.events) {
      if (e.kind == Event::Kind::kViolation) found.push_back(e.detail);
    }
    EXPECT_EQ(found, k.violations);
  }
}

// A sampled capture in which DQ changes in the very sample CLK fell in
// cannot tell whether the chip's bit came before or after the fall: tCDD
// is not checked there (an exact capture holds it: 0 ns after the fall).
TEST(LptcheckViolations, ChipBitInTheSampleOfTheClockFallIsNotChecked) {
  Capture c("1 ns");
  Read(c, 1000, 0xA1, 0x032, 0);
  const std::string tcdd = "DQ valid at most 150 ns after CLK falls while the DS1620 sends (tCDD)";
  auto named = [&](const Decoded& d) {
    int n = 0;
    for (const Event& e : d.events) n += e.kind == Event::Kind::kNotChecked && e.name == tcdd;
    return n;
  };
  const Decoded sampled = Decode(c.Vcd(), {}, lptcheck::TimeBase{false, 1e9});
  ASSERT_TRUE(sampled.ok);
  EXPECT_EQ(named(sampled), 1);
  EXPECT_EQ(sampled.summary.violations, 0u);
  const Decoded exact = Decode(c.Vcd());
  ASSERT_TRUE(exact.ok);
  EXPECT_EQ(named(exact), 0);
  EXPECT_EQ(exact.summary.violations, 0u);
}

// A read whose byte is on the bus in the sample E rises in: the capture
// shows it no later than one sample period after the rise, so tDDR
// (360 ns) is held where that period is within it and cannot be decided
// where it is longer; an exact capture has it at the rise itself.
TEST(LptcheckViolations, ReadDataInTheSampleOfTheRiseOfE) {
  const std::string tddr = "read data valid at most 360 ns after E rises (tDDR)";
  const struct {
    const char* name;
    double rate;  // samples per second; 0: exact times
    int named;    // tDDR listed as not checked
  } kCases[] = {{"exact", 0, 0}, {"every 3 ns", 1e9 / 3, 0}, {"every 1 us", 1e6, 1}};
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    Capture c("1 ns");
    c.Set(1000, "RW", 1).Set(1000, "RS_DQ", 1).Set(3000, "E", 1).Set(3000, "D", 0x41);
    c.Set(6000, "E", 0).Set(9000, "D", 0);
    const Decoded d =
        Decode(c.Vcd(), {}, k.rate != 0 ? lptcheck::TimeBase{false, k.rate} : lptcheck::TimeBase{});
    ASSERT_TRUE(d.ok) << d.problem.what;
    int named = 0, reads = 0;
    for (const Event& e : d.events) {
      if (e.kind == Event::Kind::kNotChecked && e.name == tddr) {
        ++named;
        // Named when the read ends, E's fall at 6 us: not at the next
        // finding or the capture's end.
        EXPECT_EQ(e.t, 6000u);
      }
      reads += e.kind == Event::Kind::kRead;
    }
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(named, k.named);
    EXPECT_EQ(d.summary.violations, 0u);
  }
}

// A read is no write: the controller drives the bus, so the data's set-up
// and hold before and after E falls (tDSW 195 ns, tH 10 ns) do not apply
// to it, and it gives the controller nothing to execute. A busy flag read
// (0x80) 2 us after a clear display, with its byte on the bus 150 ns before
// E falls and let go 5 ns after (tDDR 300 ns and tDHR 5 ns, both held):
// no breach; the clear still runs (1.52 ms), so the write 5 us after it is
// the one breach, named after the clear, not after the read.
TEST(LptcheckViolations, AReadIsJudgedByNoneOfTheWritesDataRules) {
  Capture c("1 ns");
  c.LcdWrite(1000, false, 0x01);
  c.Set(2500, "D", 0).Set(2500, "RW", 1).Set(4000, "E", 1).Set(4300, "D", 0x80);
  c.Set(4450, "E", 0).Set(4455, "D", 0).Set(5000, "RW", 0);
  c.LcdWrite(6000, false, 0x0C);
  const Decoded d = Decode(c.Vcd());
  ASSERT_TRUE(d.ok) << d.problem.what;
  std::vector<std::string> breaches;
  int reads = 0;
  for (const Event& e : d.events) {
    if (e.kind == Event::Kind::kViolation) breaches.push_back(e.detail);
    reads += e.kind == Event::Kind::kRead;
  }
  EXPECT_EQ(reads, 1);
  ASSERT_EQ(breaches.size(), 1u);
  EXPECT_EQ(breaches[0].rfind(
                "instruction 0x0C while the last instruction 0x01 is still executing (5 us", 0),
            0u)
      << breaches[0];
}

// Each rule end to end at its figure and one unit beyond, in captures that
// count in 1, 10 or 100 fs (Icarus' and GHDL's units), 1 ps and 1 ns: on
// exact times the figure is held and one unit short of a minimum (over a
// maximum) broken, with the interval as measured to the unit; sampled
// every 3 units, a minimum held from figure + period and broken from
// figure - period (a maximum the other way round), and one unit inside
// either bound not checked.
struct UnitRule {
  const char* symbol;
  std::uint64_t figure_ns;
  bool at_most;
  const char* broken;  // the breach, %s the interval measured
  bool in_ms;          // the breach gives it in milliseconds
  // Builds a capture whose interval for the rule is d units; n units a ns.
  std::function<void(Capture&, std::uint64_t n, std::uint64_t d)> build;
};

// The chip sends 0 after a read TH command; DQ, released high, falls `late`
// units after the first CLK fall of the data.
void ReadLate(Capture& c, std::uint64_t n, std::uint64_t late) {
  c.Set(1000 * n, "RST", 1);
  std::uint64_t fall = 2000 * n;
  for (int i = 0; i < 8; ++i, fall += 2000 * n) {
    c.Set(fall, "CLK", 0).Set(fall, "RS_DQ", (0xA1 >> i) & 1).Set(fall + 1000 * n, "CLK", 1);
  }
  c.Set(fall - 900 * n, "RS_DQ", 1);
  for (int i = 0; i < 9; ++i, fall += 2000 * n) {
    c.Set(fall, "CLK", 0).Set(fall + 1000 * n, "CLK", 1);
    if (i == 0) c.Set(fall + late, "RS_DQ", 0);
  }
  c.Set(fall, "RST", 0).Set(fall + 100 * n, "RS_DQ", 1);
}

const UnitRule kUnitRules[] = {
    {"PWEH", 450, false, "E pulse of %s, shorter than 450 ns", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(500 * n, "D", 0x0C).Set(1000 * n, "E", 1).Set(1000 * n + d, "E", 0);
     }},
    {"tAS", 60, false, "RS changed %s before E rose, set-up time is 60 ns", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(500 * n, "D", 0x0C).Set(1000 * n, "RS_DQ", 1).Set(1000 * n + d, "E", 1);
       c.Set(1500 * n + d, "E", 0);
     }},
    {"tAH", 20, false, "RS changed %s after E fell, hold time is 20 ns", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(500 * n, "D", 0x0C).Set(1000 * n, "E", 1).Set(1500 * n, "E", 0);
       c.Set(1500 * n + d, "RS_DQ", 1);
     }},
    {"tDSW", 195, false, "data changed %s before E fell, set-up time is 195 ns", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(1000 * n, "E", 1).Set(1600 * n - d, "D", 0x41).Set(1600 * n, "E", 0);
     }},
    {"tH", 10, false, "data changed %s after E fell, hold time is 10 ns", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(500 * n, "D", 0x0C).Set(1000 * n, "E", 1).Set(1500 * n, "E", 0);
       c.Set(1500 * n + d, "D", 0);
     }},
    {"tcycE", 1000, false, "E cycle of %s (rise to rise), shorter than 1 us (tcycE)", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(500 * n, "D", 0x0C).Set(1000 * n, "E", 1).Set(1500 * n, "E", 0);
       c.Set(1000 * n + d, "E", 1).Set(1500 * n + d, "E", 0);
     }},
    // A read (R/W high from before E rises): the controller's byte on the
    // bus d after E rises, held 100 ns after E falls.
    {"tDDR", 360, true, "read data valid %s after E rose, later than 360 ns (tDDR)", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(500 * n, "RW", 1).Set(500 * n, "RS_DQ", 1).Set(1000 * n, "E", 1);
       c.Set(1000 * n + d, "D", 0x41).Set(2000 * n, "E", 0).Set(2100 * n, "D", 0);
     }},
    // A read whose byte is on the bus 100 ns after E rises and let go d
    // after E falls.
    {"tDHR", 5, false, "read data held %s after E fell, shorter than 5 ns (tDHR)", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(500 * n, "RW", 1).Set(500 * n, "RS_DQ", 1).Set(1000 * n, "E", 1);
       c.Set(1100 * n, "D", 0x41).Set(1600 * n, "E", 0).Set(1600 * n + d, "D", 0);
     }},
    // A read's E pulse and RS by the write's rules and texts: R/W and RS
    // high (a data read), the controller's byte on the bus 100 ns after E
    // rises and let go 100 ns after it falls; tcycE from a busy flag read
    // (RS low, byte 0x05) to the write after it and from a write to a read.
    {"PWEH", 450, false, "E pulse of %s, shorter than 450 ns", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(500 * n, "RW", 1).Set(500 * n, "RS_DQ", 1).Set(1000 * n, "E", 1);
       c.Set(1100 * n, "D", 0x41).Set(1000 * n + d, "E", 0).Set(1100 * n + d, "D", 0);
     }},
    {"tAS", 60, false, "RS changed %s before E rose, set-up time is 60 ns", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(1000 * n, "RW", 1).Set(1000 * n, "RS_DQ", 1).Set(1000 * n + d, "E", 1);
       c.Set(1100 * n + d, "D", 0x41).Set(1600 * n + d, "E", 0).Set(1700 * n + d, "D", 0);
     }},
    {"tAH", 20, false, "RS changed %s after E fell, hold time is 20 ns", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(500 * n, "RW", 1).Set(500 * n, "RS_DQ", 1).Set(1000 * n, "E", 1);
       c.Set(1100 * n, "D", 0x41).Set(1500 * n, "E", 0).Set(1500 * n + d, "RS_DQ", 0);
       c.Set(1600 * n, "D", 0);
     }},
    {"tcycE", 1000, false, "E cycle of %s (rise to rise), shorter than 1 us (tcycE)", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(500 * n, "RW", 1).Set(1000 * n, "E", 1).Set(1100 * n, "D", 0x05);
       c.Set(1500 * n, "E", 0).Set(1600 * n, "D", 0).Set(1700 * n, "RW", 0);
       c.Set(1800 * n, "D", 0x0C).Set(1000 * n + d, "E", 1).Set(1500 * n + d, "E", 0);
     }},
    {"tcycE", 1000, false, "E cycle of %s (rise to rise), shorter than 1 us (tcycE)", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(500 * n, "D", 0x0C).Set(1000 * n, "E", 1).Set(1500 * n, "E", 0);
       c.Set(1600 * n, "RW", 1).Set(1700 * n, "D", 0).Set(1000 * n + d, "E", 1);
       c.Set(1100 * n + d, "D", 0x05).Set(1500 * n + d, "E", 0).Set(1600 * n + d, "D", 0);
     }},
    {"tCL", 285, false, "CLK low for %s, shorter than 285 ns (tCL)", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(1000 * n, "RST", 1).Set(2000 * n, "CLK", 0).Set(2000 * n + d, "CLK", 1);
       c.Set(3000 * n + d, "RST", 0);
     }},
    {"tCH", 285, false, "CLK high for %s, shorter than 285 ns (tCH)", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(1000 * n, "RST", 1).Set(2000 * n, "CLK", 0).Set(3000 * n, "CLK", 1);
       c.Set(3000 * n + d, "CLK", 0).Set(4000 * n + d, "CLK", 1).Set(5000 * n + d, "RST", 0);
     }},
    {"tCC", 100, false, "first CLK edge %s after /RST rose, set-up time is 100 ns (tCC)", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(1000 * n, "RST", 1).Set(1000 * n + d, "CLK", 0).Set(2000 * n + d, "CLK", 1);
       c.Set(3000 * n + d, "RST", 0);
     }},
    {"tCCH", 40, false, "/RST fell %s after the last CLK edge, hold time is 40 ns (tCCH)", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(1000 * n, "RST", 1).Set(2000 * n, "CLK", 0).Set(3000 * n, "CLK", 1);
       c.Set(3000 * n + d, "RST", 0);
     }},
    {"tCWH", 125, false, "/RST low for %s between transactions, shorter than 125 ns (tCWH)", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(1000 * n, "RST", 1).Set(2000 * n, "RST", 0).Set(2000 * n + d, "RST", 1);
       c.Set(3000 * n + d, "RST", 0);
     }},
    {"tDC", 35, false, "DQ changed %s before CLK rose, set-up time is 35 ns (tDC)", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(1000 * n, "RST", 1).Set(2000 * n, "CLK", 0).Set(3000 * n - d, "RS_DQ", 1);
       c.Set(3000 * n, "CLK", 1).Set(4000 * n, "RST", 0);
     }},
    {"tCDH", 40, false, "DQ changed %s after CLK rose, hold time is 40 ns (tCDH)", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(1000 * n, "RST", 1).Set(2000 * n, "CLK", 0).Set(2000 * n, "RS_DQ", 1);
       c.Set(3000 * n, "CLK", 1).Set(3000 * n + d, "RS_DQ", 0).Set(4000 * n, "RST", 0);
     }},
    {"tCDD", 150, true, "DQ valid %s after CLK fell, later than 150 ns (tCDD)", false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) { ReadLate(c, n, d); }},
    {"execution", 37000, false,
     "instruction 0x0C while the last instruction 0x0C is still executing (%s after it, needs "
     "37 us)",
     false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       c.Set(500 * n, "D", 0x0C).Set(1000 * n, "E", 1).Set(1500 * n, "E", 0);
       c.Set(1000 * n + d, "E", 1).Set(1500 * n + d, "E", 0);
     }},
    {"tTC", 750000000, false,
     "temperature read %s after the conversion started, before it can have ended (up to 750 ms, "
     "tTC)",
     true,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       std::uint64_t start = 0;
       c.Ds1620(1000 * n, 0xEE, 8, &start, n);
       c.Ds1620(start + d - 16000 * n, 0xAA, 17, nullptr, n);  // its 8th rise d after the start
     }},
    {"tWR", 10000000, false,
     "EEPROM write started while one is in progress (/RST rose %s after the last write began; "
     "it takes 10 ms)",
     false,
     [](Capture& c, std::uint64_t n, std::uint64_t d) {
       const std::uint64_t end = c.Ds1620(1000 * n, 0x01 | (60u << 8), 17, nullptr, n);
       c.Ds1620(end + d, 0x02 | (40u << 8), 17, nullptr, n);
     }},
};

// d units of `unit_fs` as nanoseconds, every digit kept ("449.999999 ns"),
// or as milliseconds with at least three decimals ("749.999999999999 ms").
std::string Interval(std::uint64_t d, std::uint64_t unit_fs, bool in_ms) {
  const std::uint64_t fs = d * unit_fs;
  const std::uint64_t per = in_ms ? 1000000000000ull : 1000000;
  const std::size_t digits = in_ms ? 12 : 6;
  std::string frac = std::to_string(fs % per);
  frac.insert(0, digits - frac.size(), '0');
  while (frac.size() > (in_ms ? 3u : 0u) && frac.back() == '0') frac.pop_back();
  return std::to_string(fs / per) + (frac.empty() ? "" : "." + frac) + (in_ms ? " ms" : " ns");
}

// What a rule asks, as a rule not checked names it: its row's text.
std::string AsksOf(const std::string& symbol) {
  std::vector<sim::TimingRule> rows(std::begin(sim::kDs1620PortTiming),
                                    std::end(sim::kDs1620PortTiming));
  for (const auto& r : sim::Hd44780BusRulesFor(sim::kHd44780Below45V)) rows.push_back(r);
  for (const auto& r : rows) {
    if (symbol == r.symbol) return sim::RuleAsks(r);
  }
  return "";
}

TEST(LptcheckViolations, EveryRuleAtItsFigureAndOneUnitBeyondInEveryUnit) {
  const struct {
    const char* timescale;
    std::uint64_t fs;
  } kUnits[] = {{"1 fs", 1}, {"10 fs", 10}, {"100 fs", 100}, {"1 ps", 1000}, {"1 ns", 1000000}};
  constexpr std::uint64_t kPeriod = 3;  // units, when sampled
  for (const auto& u : kUnits) {
    for (const UnitRule& rule : kUnitRules) {
      const std::uint64_t n = 1000000 / u.fs;  // units per ns
      const std::uint64_t f = rule.figure_ns * n;
      const std::int64_t beyond = rule.at_most ? 1 : -1;
      const struct {
        bool sampled;
        std::uint64_t d;
        char verdict;  // h held, b broken, u not checked
      } kCases[] = {
          {false, f, 'h'},
          {false, f + beyond, 'b'},
          {true, rule.at_most ? f - kPeriod : f + kPeriod, 'h'},
          {true, rule.at_most ? f - kPeriod + 1 : f + kPeriod - 1, 'u'},
          {true, rule.at_most ? f + kPeriod : f - kPeriod, 'b'},
          {true, rule.at_most ? f + kPeriod - 1 : f - kPeriod + 1, 'u'},
      };
      for (const auto& k : kCases) {
        SCOPED_TRACE("row " + std::to_string(&rule - kUnitRules) + ", " + rule.symbol + " in " +
                     u.timescale + (k.sampled ? " sampled" : "") + ": " + std::to_string(k.d) +
                     " units");
        Capture c(u.timescale);
        rule.build(c, n, k.d);
        const double rate = 1e15 / static_cast<double>(kPeriod * u.fs);
        const Decoded d =
            Decode(c.Vcd(), {}, k.sampled ? lptcheck::TimeBase{false, rate} : lptcheck::TimeBase{});
        ASSERT_TRUE(d.ok) << d.problem.what;
        char text[200];
        std::snprintf(text, sizeof text, rule.broken, Interval(k.d, u.fs, rule.in_ms).c_str());
        const std::string symbol = std::string("(") + rule.symbol + ")";
        const std::string prefix(rule.broken, std::strcspn(rule.broken, "%"));
        int broken = 0, other_breach = 0, undecided = 0;
        for (const Event& e : d.events) {
          if (e.kind == Event::Kind::kViolation && e.detail.rfind(prefix, 0) == 0) {
            EXPECT_EQ(e.detail, text);
            ++broken;
          } else if (e.kind == Event::Kind::kViolation &&
                     e.detail.find(symbol) != std::string::npos) {
            ++other_breach;
          }
          if (e.kind == Event::Kind::kNotChecked && e.name == AsksOf(rule.symbol)) ++undecided;
        }
        EXPECT_EQ(broken, k.verdict == 'b' ? 1 : 0);
        EXPECT_EQ(other_breach, 0);
        EXPECT_EQ(undecided, k.verdict == 'u' ? 1 : 0);
      }
    }
  }
}

// A read cut short shows the bits it got, in the order they came.
TEST(LptcheckViolations, ACutShortReadShowsTheBitsItGot) {
  Capture c("1 ns");
  // 12 bits are the 8 of the command and the lowest 4 of the data, which is 0x06.
  c.Ds1620(1000, 0xA1 | (0b0110 << 8), 12);  // read TH, 4 of its 9 bits
  const Decoded d = Decode(c.Vcd());
  ASSERT_TRUE(d.ok);
  const Event* read = nullptr;
  for (const Event& e : d.events) {
    if (e.kind == Event::Kind::kTransaction) read = &e;
  }
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->detail, "cut short after 4 of 9 data bits");
  EXPECT_EQ(read->bits, "0110");
}

}  // namespace
