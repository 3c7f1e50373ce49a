// SPDX-License-Identifier: MIT
// Each rule the models check, broken once in a small capture: lptcheck
// reports it, by what it says and at the time the capture shows it, and
// nothing else. The captures are in nanoseconds, fine enough for every
// minimum; at a coarser resolution a rule that cannot be decided is listed
// once as not checked and never reported broken.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/lptcheck/capture.h"

namespace {

using lptcheck::Event;
using lptcheck_test::Capture;
using lptcheck_test::Decode;
using lptcheck_test::Decoded;

struct Expected {
  std::string says;  // part of the violation's text
  std::uint64_t at;  // in the capture's time units
};

struct Case {
  const char* name;
  std::function<std::vector<Expected>(Capture&)> build;
};

constexpr std::uint64_t kPsPerNs = 1000;

const Case kCases[] = {
    {"E pulse too short",
     [](Capture& c) {
       c.Set(500, "D", 0x0C).Set(1000, "E", 1).Set(1200, "E", 0);
       return std::vector<Expected>{{"E pulse of 200 ns, shorter than 450 ns", 1200}};
     }},
    {"RS set-up before E rises",
     [](Capture& c) {
       c.Set(500, "D", 0x0C).Set(1000, "RS_DQ", 1).Set(1030, "E", 1).Set(2000, "E", 0);
       return std::vector<Expected>{{"RS changed 30 ns before E rose, set-up time is 60 ns", 1030}};
     }},
    {"data set-up before E falls",
     [](Capture& c) {
       c.Set(1000, "E", 1).Set(1500, "D", 0x41).Set(1600, "E", 0);
       return std::vector<Expected>{
           {"data changed 100 ns before E fell, set-up time is 195 ns", 1600}};
     }},
    {"RS changed while E is high",
     [](Capture& c) {
       c.Set(500, "D", 0x0C).Set(1000, "E", 1).Set(1300, "RS_DQ", 1).Set(2000, "E", 0);
       return std::vector<Expected>{{"RS changed while E was high", 1300}};
     }},
    {"RS hold after E falls",
     [](Capture& c) {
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
       c.Set(500, "D", 0x0C).Set(1000, "E", 1).Set(2000, "E", 0).Set(2000, "RS_DQ", 1);
       return std::vector<Expected>{{"RS changed at the falling edge of E", 2000}};
     }},
    {"instruction while the controller executes",
     [](Capture& c) {
       c.LcdWrite(1000, false, 0x01);  // clear: 1.52 ms
       const std::uint64_t fell = c.LcdWrite(101000, false, 0x0C);
       return std::vector<Expected>{
           {"instruction 0x0C while the last instruction 0x01 is still executing", fell}};
     }},
    {"DDRAM address beyond the two lines",
     [](Capture& c) {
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
       c.Set(1000, "CLK", 0);
       return std::vector<Expected>{{"CLK fell while /RST is low", 1000}};
     }},
    {"transaction ended inside the command",
     [](Capture& c) {
       const std::uint64_t end = c.Ds1620(1000, 0x05, 3);
       return std::vector<Expected>{{"transaction ended after 3 of 8 command bits", end}};
     }},
    {"unknown command",
     [](Capture& c) {
       std::uint64_t rise8 = 0;
       c.Ds1620(1000, 0x55, 8, &rise8);
       return std::vector<Expected>{{"unknown command 0x55", rise8}};
     }},
    {"write cut short",
     [](Capture& c) {
       const std::uint64_t end = c.Ds1620(1000, 0x01 | (0x0F << 8), 12);
       return std::vector<Expected>{{"write TH (0x01) cut short after 4 of 9 data bits", end}};
     }},
    {"EEPROM write while the last one is in progress",
     [](Capture& c) {
       const std::uint64_t end = c.Ds1620(1000, 0x01 | (50 << 8), 17);
       std::uint64_t rise8 = 0;
       c.Ds1620(end + 1000000, 0x02 | (40 << 8), 17, &rise8);  // 1 ms later; it takes 10
       return std::vector<Expected>{{"EEPROM write started while one is in progress", rise8}};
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
      EXPECT_EQ(found[i]->t, expected[i].at * kPsPerNs) << found[i]->detail;
    }
    EXPECT_EQ(d.summary.violations, expected.size());
  }
}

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
// however often it recurs, and a pulse of 3 samples is held.
TEST(LptcheckViolations, RuleTheResolutionCannotDecideIsNamedOnceAndNotCounted) {
  Capture c("1 us");
  c.Set(5, "D", 0x0C).Set(10, "E", 1).Set(11, "E", 0).Set(100, "E", 1).Set(101, "E", 0);
  c.Set(200, "E", 1).Set(203, "E", 0);
  const Decoded d = Decode(c.Vcd(), {}, lptcheck::TimeBase{false, 1e6});
  ASSERT_TRUE(d.ok);
  int named = 0;
  for (const Event& e : d.events) {
    EXPECT_NE(e.kind, Event::Kind::kViolation) << e.detail;
    if (e.kind == Event::Kind::kNotChecked) {
      ++named;
      EXPECT_EQ(e.name, "E high for at least 450 ns");
      EXPECT_EQ(e.t, 11 * 1000 * kPsPerNs);
    }
  }
  EXPECT_EQ(named, 1);
  EXPECT_EQ(d.summary.not_checked, 1u);
  EXPECT_EQ(d.summary.violations, 0u);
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
  EXPECT_EQ(named, (std::vector<std::string>{"E high for at least 450 ns",
                                             "data stable from 195 ns before E falls"}));
}

}  // namespace
