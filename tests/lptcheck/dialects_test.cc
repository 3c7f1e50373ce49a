// SPDX-License-Identifier: MIT
// Captures as other writers make them: simulators that start every wire at
// x, nest scopes and declare buses either way round; timescales from 1 s to
// 1 fs; reals and strings; analysers that sample. Each file is written here
// by hand, and what it decodes to is what the file's own changes say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/lptcheck/capture.h"

namespace {

using lptcheck::Event;
using lptcheck_test::Decode;
using lptcheck_test::Decoded;

std::vector<std::string> Violations(const Decoded& d) {
  std::vector<std::string> out;
  for (const Event& e : d.events) {
    if (e.kind == Event::Kind::kViolation) out.push_back(e.detail);
  }
  return out;
}

std::vector<std::string> Texts(const Decoded& d) {
  std::vector<std::string> out;
  for (const Event& e : d.events) {
    if (e.kind == Event::Kind::kText || e.kind == Event::Kind::kInstruction) {
      out.push_back(e.kind == Event::Kind::kText ? "text " + e.detail : "instruction " + e.name);
    }
  }
  return out;
}

// The four control wires as one-bit regs in scope tb, `bus` declaring the
// data wires, `start` the $dumpvars values, then `body`.
std::string Bench(const std::string& bus, const std::string& start, const std::string& body,
                  const std::string& timescale = "1ns") {
  return "$timescale " + timescale +
         " $end\n$scope module tb $end\n"
         "$var reg 1 ! E $end\n$var reg 1 \" RS_DQ $end\n$var reg 1 # RST $end\n"
         "$var reg 1 $ CLK $end\n" +
         bus + "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n" + start + "$end\n" + body;
}

// Icarus' own way: every reg x until the bench sets it at #1. Neither the
// x nor the first level is an edge: E first seen high at #1 and falling at
// #300 is no 299 ns pulse.
TEST(LptcheckDialects, UnknownStartLevelsAreNoEdges) {
  const std::string bus = "$var reg 8 % D [7:0] $end\n";
  const struct {
    const char* name;
    std::string vcd;
  } kCases[] = {
      {"x in $dumpvars", Bench(bus, "x!\nx\"\nx#\nx$\nbxxxxxxxx %\n",
                               "#1\n0!\n1\"\n0#\n1$\nb01000001 %\n#200\n1!\n#1000\n0!\n#50000\n")},
      {"z in $dumpvars", Bench(bus, "z!\nz\"\nz#\nz$\nbz %\n",
                               "#1\n0!\n1\"\n0#\n1$\nb01000001 %\n#200\n1!\n#1000\n0!\n#50000\n")},
      {"no start values at all",
       Bench(bus, "", "#1\n0!\n1\"\n0#\n1$\nb01000001 %\n#200\n1!\n#1000\n0!\n#50000\n")},
      {"E first known high", Bench(bus, "x!\nx\"\nx#\nx$\nbx %\n",
                                   "#1\n1!\n1\"\n0#\n1$\nb01000001 %\n#300\n0!\n#50000\n")},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    const Decoded d = Decode(k.vcd);
    ASSERT_TRUE(d.ok) << d.problem.what;
    EXPECT_EQ(Violations(d), std::vector<std::string>{});
    EXPECT_EQ(Texts(d), std::vector<std::string>{"text A"});
    EXPECT_EQ(d.summary.not_checked, 0u);
  }
}

// A write of 'A' (0x41) with the bus declared in each way a writer may.
TEST(LptcheckDialects, BusesOfAnyDeclaredOrderAreJoinedByIndex) {
  std::string bits;
  for (int i = 0; i < 8; ++i)
    bits += "$var wire 1 " + std::string(1, 'a' + i) + " D [" + std::to_string(i) + "] $end\n";
  std::string bits_start;
  for (int i = 0; i < 8; ++i)
    bits_start += std::string((0x41 >> i) & 1 ? "1" : "0") + char('a' + i) + "\n";
  const struct {
    const char* name;
    std::string bus;
    std::string value;  // the changes that put 0x41 on D0-D7
  } kCases[] = {
      {"[7:0]", "$var wire 8 % D [7:0] $end\n", "b01000001 %\n"},
      {"[0:7]", "$var reg 8 % D [0:7] $end\n", "b10000010 %\n"},
      {"a space before the range", "$var wire 8 % D[7:0] $end\n", "b1000001 %\n"},
      {"two halves", "$var wire 4 % D [7:4] $end\n$var wire 4 & D [3:0] $end\n",
       "b0100 %\nb0001 &\n"},
      {"single bits", bits, bits_start},
      {"wider than the bus", "$var wire 16 % D [15:0] $end\n", "b1111111101000001 %\n"},
      {"offset beyond the bus", "$var wire 12 % D [11:0] $end\n", "b101001000001 %\n"},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    const Decoded d = Decode(
        Bench(k.bus, "", "#1\n0!\n1\"\n0#\n1$\n" + k.value + "#200\n1!\n#1000\n0!\n#9000\n"));
    ASSERT_TRUE(d.ok) << d.problem.what;
    EXPECT_EQ(Texts(d), std::vector<std::string>{"text A"});
  }
}

// A needed name in several scopes is never merged: without a map lptcheck
// names the candidates; a scoped map (. or /) or a bit-select picks one.
TEST(LptcheckDialects, ScopesAreTellApartAndChosenByMap) {
  const std::string two_clocks =
      "$timescale 1ns $end\n$scope module tb $end\n$var reg 1 ! E $end\n"
      "$var reg 1 \" RS_DQ $end\n$var reg 1 # RST $end\n$var reg 8 % D [7:0] $end\n"
      "$scope module a $end\n$var wire 1 $ CLK $end\n$upscope $end\n"
      "$scope module b $end\n$var wire 1 & CLK $end\n$upscope $end\n$upscope $end\n"
      "$enddefinitions $end\n#0\n0! 0\" 0# 1$ 1& b0 %\n";
  // A start conversion (0xEE: 0,1,1,1,0,1,1,1) clocked on b's CLK only.
  std::string body = "#1000\n1#\n";
  std::uint64_t t = 2000;
  for (int i = 0; i < 8; ++i, t += 2000) {
    body += "#" + std::to_string(t) + "\n0&\n" + ((0xEE >> i) & 1 ? "1" : "0") + "\"\n#" +
            std::to_string(t + 1000) + "\n1&\n";
  }
  body += "#" + std::to_string(t + 500) + "\n0#\n#" + std::to_string(t + 5000) + "\n";
  const Decoded ambiguous = Decode(two_clocks + body);
  ASSERT_FALSE(ambiguous.ok);
  EXPECT_TRUE(ambiguous.problem.names);
  EXPECT_EQ(ambiguous.problem.what,
            "CLK is ambiguous: tb.a.CLK, tb.b.CLK; choose one with --map CLK=SCOPE.NAME");
  for (const char* map : {"CLK=tb.b.CLK", "CLK=tb/b/CLK", "CLK=b.CLK"}) {
    SCOPED_TRACE(map);
    lptcheck::SignalNames names;
    ASSERT_EQ(names.ApplyMap(map), "");
    const Decoded d = Decode(two_clocks + body, names);
    ASSERT_TRUE(d.ok) << d.problem.what;
    ASSERT_EQ(d.summary.transactions, 1u);
    std::vector<std::string> names_seen;
    for (const Event& e : d.events) {
      if (e.kind == Event::Kind::kTransaction) names_seen.push_back(e.name);
    }
    EXPECT_EQ(names_seen, std::vector<std::string>{"start conversion"});
  }

  // One identifier in two scopes is one signal (a port seen from both
  // sides); control wires declared "E [0]" and a bit of a vector by map.
  const std::string same_id =
      "$timescale 1ns $end\n$scope module tb $end\n$var reg 1 ! E [0] $end\n"
      "$var reg 4 \" ctl [3:0] $end\n$var reg 8 % D [7:0] $end\n"
      "$scope module board $end\n$var wire 1 ! E [0] $end\n$upscope $end\n$upscope $end\n"
      "$enddefinitions $end\n#0\nx! bx \" bx %\n"
      "#1\n0! b1001 \" b01000001 %\n#200\n1!\n#1000\n0!\n#9000\n";
  lptcheck::SignalNames names;
  ASSERT_EQ(names.ApplyMap("RS_DQ=ctl[0],RST=ctl[1],CLK=tb.ctl[3]"), "");
  const Decoded d = Decode(same_id, names);
  ASSERT_TRUE(d.ok) << d.problem.what;
  EXPECT_EQ(Texts(d), std::vector<std::string>{"text A"});
  EXPECT_EQ(Violations(d), std::vector<std::string>{});
}

// Every timescale from 1 s to 1 fs, with and without a space, and Icarus'
// "1ns/1fs": E high for 2 units and falling at 3, dated and judged in
// those units (broken where 2 units are under 450 ns).
TEST(LptcheckDialects, EveryTimescaleFromSecondsToFemtoseconds) {
  const struct {
    const char* unit;
    double fs;  // femtoseconds per unit
  } kUnits[] = {{"s", 1e15}, {"ms", 1e12}, {"us", 1e9}, {"ns", 1e6}, {"ps", 1e3}, {"fs", 1}};
  const std::string bus = "$var wire 8 % D [7:0] $end\n";
  for (const auto& u : kUnits) {
    for (int n : {1, 10, 100}) {
      for (const char* gap : {"", " "}) {
        const std::string scale = std::to_string(n) + gap + u.unit;
        SCOPED_TRACE(scale);
        const Decoded d =
            Decode(Bench(bus, "0!\n0\"\n0#\n1$\nb00111000 %\n", "#1\n1!\n#3\n0!\n#4\n", scale));
        ASSERT_TRUE(d.ok) << d.problem.what;
        const double unit_fs = n * u.fs;
        ASSERT_FALSE(Texts(d).empty());
        EXPECT_EQ(d.events.back().t, 3u) << "E fell at #3";
        EXPECT_EQ(static_cast<double>(d.summary.tick_fs), unit_fs);
        EXPECT_EQ(d.summary.violations, 2 * unit_fs < 450e6 ? 1u : 0u);
      }
    }
  }
  const Decoded icarus = Decode(Bench(bus, "0!\n0\"\n0#\n1$\nb00111000 %\n",
                                      "#1000000\n1!\n#450999999\n0!\n#999999999\n", "1ns/1fs"));
  ASSERT_TRUE(icarus.ok) << icarus.problem.what;
  EXPECT_EQ(Violations(icarus),
            std::vector<std::string>{"E pulse of 449.999999 ns, shorter than 450 ns"});
}

TEST(LptcheckDialects, RealsAndStringsOnUnusedVariablesAreSkipped) {
  const std::string bus =
      "$var wire 8 % D [7:0] $end\n$var real 64 & vref $end\n$var string 1 ' note $end\n";
  const Decoded d =
      Decode(Bench(bus, "0!\n0\"\n0#\n1$\nb01000001 %\nr0 &\nsstart '\n",
                   "#1\n1\"\nr1.5 &\nshello '\n#200\n1!\nR-2.5e-3 &\n#1000\n0!\n#9000\n"));
  ASSERT_TRUE(d.ok) << d.problem.what;
  EXPECT_EQ(Texts(d), std::vector<std::string>{"text A"});
}

// Exact times (a simulator's) decide a minimum to the unit; sampled ones
// (the file's rate comment or a rate given) within a sample period, and a
// message never rounds a broken interval up to its limit.
TEST(LptcheckDialects, ExactAndSampledTimes) {
  auto pulse = [](std::uint64_t high, const std::string& scale, const std::string& comment) {
    const std::string bus = "$var wire 8 % D [7:0] $end\n";
    return comment + Bench(bus, "0!\n0\"\n0#\n1$\nb00111000 %\n",
                           "#1000\n1!\n#" + std::to_string(1000 + high) + "\n0!\n#900000\n", scale);
  };
  const std::string rate = "$comment\n  Acquisition with 12/16 channels at 24 MHz\n$end\n";
  const struct {
    const char* name;
    std::string vcd;
    lptcheck::TimeBase base;
    const char* violation;  // "" for none
    bool undecided;
  } kCases[] = {
      {"exactly at the minimum", pulse(450, "1ns", ""), {}, "", false},
      {"one unit under",
       pulse(449, "1ns", ""),
       {},
       "E pulse of 449 ns, shorter than 450 ns",
       false},
      {"one picosecond under",
       pulse(449999, "1ps", ""),
       {},
       "E pulse of 449.999 ns, shorter than 450 ns",
       false},
      {"sampled by its comment, within a sample", pulse(460, "1ns", rate), {}, "", true},
      {"sampled, a sample clear of it", pulse(492, "1ns", rate), {}, "", false},
      {"sampled, a sample short of it",
       pulse(408, "1ns", rate),
       {},
       "E pulse of 408 ns, shorter than 450 ns",
       false},
      {"a rate given", pulse(460, "1ns", ""), {false, 24e6}, "", true},
      {"a rate given, kHz", pulse(460000, "1ps", ""), {false, 1e3}, "", true},
      {"exact despite the comment", pulse(460, "1ns", rate), {true, 0}, "", false},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    const Decoded d = Decode(k.vcd, {}, k.base);
    ASSERT_TRUE(d.ok) << d.problem.what;
    EXPECT_EQ(Violations(d), std::string(k.violation).empty()
                                 ? std::vector<std::string>{}
                                 : std::vector<std::string>{k.violation});
    bool undecided = false;
    for (const Event& e : d.events) {
      if (e.kind == Event::Kind::kNotChecked) {
        undecided = undecided || e.name == "E high for at least 450 ns";
      }
    }
    EXPECT_EQ(undecided, k.undecided);
  }
}

// --vcc 5: the 4.5-5.5 V column (E high 230 ns, cycle 500 ns, set-ups 40
// and 80 ns); the default is the 2.7-4.5 V one. The summary says which.
TEST(LptcheckDialects, SupplyColumnOfTheTimingTable) {
  const std::string bus = "$var wire 8 % D [7:0] $end\n";
  // E high 300 ns with data and RS set 100 ns before, then again 600 ns
  // after the first rise.
  const std::string vcd = Bench(bus, "0!\n0\"\n0#\n1$\nb00111000 %\n",
                                "#1000\n1!\n#1300\n0!\n#1600\n1!\n#1900\n0!\n#90000\n");
  const Decoded low = Decode(vcd);
  ASSERT_TRUE(low.ok);
  EXPECT_EQ(Violations(low),
            (std::vector<std::string>{"E pulse of 300 ns, shorter than 450 ns",
                                      "E cycle of 600 ns (rise to rise), shorter than 1 us (tcycE)",
                                      "E pulse of 300 ns, shorter than 450 ns",
                                      "instruction 0x38 while the last instruction 0x38 is still "
                                      "executing (600 ns after it, needs 37 us)"}));
  EXPECT_EQ(low.summary.lcd_column, "2.7-4.5 V");
  const Decoded five = Decode(vcd, {}, {}, sim::kHd44780At5V);
  ASSERT_TRUE(five.ok);
  EXPECT_EQ(Violations(five),
            (std::vector<std::string>{"instruction 0x38 while the last instruction 0x38 is still "
                                      "executing (600 ns after it, needs 37 us)"}));
  EXPECT_EQ(five.summary.lcd_column, "4.5-5.5 V");
}

}  // namespace

namespace {

// An 8-channel capture of the DS1620 alone: E and the three DS1620 wires,
// the LCD's bus marked as not captured. Its transactions are decoded and
// judged; the LCD's rules are listed as not checked, never as held.
TEST(LptcheckDialects, TheDs1620AloneWithTheBusNotCaptured) {
  lptcheck_test::Capture c("1 ns");
  c.Ds1620(1000, 0xEE, 8);
  std::string vcd = c.Vcd();
  // The same file without the bus: its declaration and its values dropped.
  const std::string declaration = "$var wire 8 % D [7:0] $end\n";
  vcd.erase(vcd.find(declaration), declaration.size());
  vcd.erase(vcd.find(" b0 %"), 5);
  lptcheck::SignalNames names;
  ASSERT_EQ(names.ApplyMap("D=-"), "");
  const Decoded d = Decode(vcd, names);
  ASSERT_TRUE(d.ok) << d.problem.what;
  std::vector<std::string> seen;
  for (const Event& e : d.events) seen.push_back(e.name);
  EXPECT_EQ(seen, (std::vector<std::string>{"start conversion",
                                            "the HD44780's rules and what it was given"}));
  EXPECT_EQ(d.summary.violations, 0u);
  EXPECT_EQ(d.summary.not_checked, 1u);
  // Without the map the capture was refused once ("no signal for D0"); E,
  // RS_DQ, RST and CLK make a DS1620 capture by themselves now, and the
  // LCD that lacks its bus is said to be not checked for that reason.
  const Decoded unmapped = Decode(vcd);
  ASSERT_TRUE(unmapped.ok) << unmapped.problem.what;
  seen.clear();
  for (const Event& e : unmapped.events) seen.push_back(e.name);
  EXPECT_EQ(seen, (std::vector<std::string>{"start conversion",
                                            "the HD44780's rules and what it was given"}));
  EXPECT_EQ(unmapped.events.back().detail, "the capture has no E, RS and D0-D7 or D4-D7");
  EXPECT_EQ(unmapped.summary.violations, 0u);
}

}  // namespace
