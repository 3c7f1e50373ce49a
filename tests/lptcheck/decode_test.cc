// SPDX-License-Identifier: MIT
// What lptcheck says the wires carried: LCD instructions by name with their
// fields, data writes joined into texts, DS1620 transactions with their
// value in hex and degrees, and the LCD's two lines at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lptcheck/transfer_descriptions.h"
#include "tests/lptcheck/capture.h"

namespace {

using lptcheck::Event;
using lptcheck_test::Capture;
using lptcheck_test::Decode;

std::string Describe(const Event& e) {
  std::string s = e.name;
  if (!e.detail.empty()) s += ": " + e.detail;
  if (e.has_value) s += " = " + std::to_string(e.value);
  if (e.has_celsius) s += " / " + std::to_string(static_cast<int>(e.celsius * 10)) + " tenths";
  return s;
}

TEST(LptcheckDecode, InstructionsAreNamedWithTheirFields) {
  const struct {
    std::uint8_t byte;
    const char* says;
  } kInstructions[] = {
      {0x01, "clear display"},
      {0x02, "return home"},
      {0x03, "return home"},
      {0x06, "entry mode: increment, no shift"},
      {0x05, "entry mode: decrement, display shift"},
      {0x0C, "display on/off: display on, cursor off, blink off"},
      {0x0B, "display on/off: display off, cursor on, blink on"},
      {0x18, "shift display left"},
      {0x1C, "shift display right"},
      {0x10, "move cursor left"},
      {0x14, "move cursor right"},
      {0x38, "function set: 8-bit, 2 lines, 5x8 dots"},
      {0x24, "function set: 4-bit, 1 line, 5x10 dots"},
      {0x48, "CGRAM address: 0x08"},
      {0xC0, "DDRAM address: 0x40"},
      {0x00, "no instruction"},
  };
  for (const auto& k : kInstructions) {
    Event e;
    lptcheck::NameInstruction(k.byte, &e);
    EXPECT_EQ(Describe(e), k.says) << static_cast<int>(k.byte);
  }
}

TEST(LptcheckDecode, TransactionsCarryTheirValue) {
  const struct {
    std::uint8_t command;
    std::uint32_t data;
    int data_bits;
    const char* says;
  } kTransactions[] = {
      {0xAA, 0x02F, 9, "read temperature = 47 / 235 tenths"},
      {0xAA, 0x1F6, 9, "read temperature = 502 / -50 tenths"},  // -5.0 C
      {0x01, 0x03C, 9, "write TH = 60 / 300 tenths"},
      {0xA2, 0x028, 9, "read TL = 40 / 200 tenths"},
      {0x0C, 0x002, 8, "write configuration = 2"},
      {0x0C, 0x002, 9, "write configuration: 9 data bits clocked, 8 taken = 2"},
      {0xAC, 0x08A, 8, "read configuration = 138"},
      {0xEE, 0, 0, "start conversion"},
      {0x22, 0, 0, "stop conversion"},
      {0xAA, 0x00F, 4, "read temperature: cut short after 4 of 9 data bits"},
      {0x55, 0, 0, "unknown command"},
  };
  for (const auto& k : kTransactions) {
    lptcheck::WireTransaction x;
    x.command = k.command;
    x.command_bits = 8;
    x.data = k.data;
    x.data_bits = k.data_bits;
    Event e;
    lptcheck::NameTransaction(x, &e);
    EXPECT_EQ(Describe(e), k.says) << static_cast<int>(k.command);
    EXPECT_EQ(e.code, k.command);
  }
}

// A display set up and written on both lines, and a temperature read whose
// bits come from the chip: what the events and the summary say.
TEST(LptcheckDecode, SessionDecodesToItsEventsAndScreen) {
  Capture c("10 ns");
  std::uint64_t t = 100;
  auto write = [&](bool rs, std::uint8_t b) { t = c.LcdWrite(t, rs, b) / 10 * 10 + 5000; };
  // Capture times are in 10 ns units here; LcdWrite's 200/1000 offsets are
  // then 2 us and 10 us, still a correct cycle.
  for (std::uint8_t b : {0x38, 0x0C, 0x06, 0x01}) write(false, b);
  t += 200000;  // clear takes 1.52 ms
  for (char ch : std::string("T 23.5")) write(true, static_cast<std::uint8_t>(ch));
  write(false, 0xC0);
  for (char ch : std::string("ok")) write(true, static_cast<std::uint8_t>(ch));
  const std::uint64_t end = c.Ds1620(t, 0xAA | (0x02F << 8), 17);
  const auto d = Decode(c.Vcd());
  ASSERT_TRUE(d.ok) << d.problem.what;

  std::vector<std::string> seen;
  for (const Event& e : d.events) {
    std::string line = e.device + " " + Describe(e);
    if (e.kind == Event::Kind::kText) line = e.device + " " + e.name + " " + e.detail;
    seen.push_back(line);
  }
  const std::vector<std::string> expected = {
      "lcd function set: 8-bit, 2 lines, 5x8 dots",
      "lcd display on/off: display on, cursor off, blink off",
      "lcd entry mode: increment, no shift",
      "lcd clear display",
      "lcd DDRAM T 23.5",
      "lcd DDRAM address: 0x40",
      "lcd DDRAM ok",
      // No start conversion in the capture: one may have come before it.
      " temperature read after a finished conversion (tTC): no conversion started in the "
      "capture before the read; one may have been started before it began",
      " DQ left to the DS1620 while it sends: one wire does not show who drives it",
      "ds1620 read temperature = 47 / 235 tenths",
  };
  EXPECT_EQ(seen, expected);
  ASSERT_EQ(d.events.size(), expected.size());
  EXPECT_EQ(d.events[4].code, 0x00) << "the text starts at DDRAM 0x00";
  EXPECT_EQ(d.events[6].code, 0x40);
  EXPECT_EQ(d.events[7].kind, Event::Kind::kNotChecked);
  EXPECT_EQ(d.events.back().t, end) << "a transaction is dated by /RST falling";
  EXPECT_EQ(d.summary.lines[0], "T 23.5          ");
  EXPECT_EQ(d.summary.lines[1], "ok              ");
  EXPECT_EQ(d.summary.instructions, 5u);
  EXPECT_EQ(d.summary.characters, 8u);
  EXPECT_EQ(d.summary.transactions, 1u);
  EXPECT_EQ(d.summary.violations, 0u);
}

// Every timescale from 1 s to 1 fs, with or without a blank before the
// unit: one data write whose E falls at 30 units is dated 30 of the
// capture's units, whose length the summary gives.
TEST(LptcheckDecode, EveryTimescaleDatesEventsInItsOwnUnits) {
  const struct {
    const char* timescale;
    sim::Femtoseconds unit;
  } kScales[] = {{"1 s", 1000000000000000ull},
                 {"100 ms", 100000000000000ull},
                 {"10ms", 10000000000000ull},
                 {"1 us", 1000000000},
                 {"10 ns", 10000000},
                 {"100ps", 100000},
                 {"1 ps", 1000},
                 {"10 fs", 10},
                 {"1fs", 1}};
  for (const auto& k : kScales) {
    SCOPED_TRACE(k.timescale);
    Capture c(k.timescale);
    c.Set(10, "RS_DQ", 1).Set(10, "D", 'x').Set(20, "E", 1).Set(30, "E", 0);
    const auto d = Decode(c.Vcd());
    ASSERT_TRUE(d.ok) << d.problem.what;
    // At 10 ns and finer the cycle breaks minimums too; the text is there.
    const Event* text = nullptr;
    for (const Event& e : d.events) {
      if (e.kind == Event::Kind::kText) text = &e;
    }
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->detail, "x");
    EXPECT_EQ(text->t, 30u);
    EXPECT_EQ(d.summary.tick_fs, k.unit);
  }
}

// After function set 4-bit, each byte comes as two transfers on D4-D7, high
// half first: one event per byte, as the controller takes it.
TEST(LptcheckDecode, FourBitTransfersJoinIntoBytes) {
  Capture c("1 ns");
  std::uint64_t t = 1000;
  t = c.LcdWrite(t, false, 0x28) + 40000;  // 001 DL=0 N=1: 4-bit, 2 lines
  for (std::uint8_t b : {0x0C, 0x48, 0x69}) {
    const bool data = b != 0x0C;
    t = c.LcdWrite(t, data, static_cast<std::uint8_t>(b & 0xF0)) + 2000;
    t = c.LcdWrite(t, data, static_cast<std::uint8_t>(b << 4)) + 40000;
  }
  const auto d = Decode(c.Vcd());
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.events.size(), 3u);
  EXPECT_EQ(Describe(d.events[0]), "function set: 4-bit, 2 lines, 5x8 dots");
  EXPECT_EQ(Describe(d.events[1]), "display on/off: display on, cursor off, blink off");
  EXPECT_EQ(d.events[2].detail, "Hi");
  EXPECT_EQ(d.summary.lines[0], "Hi              ");
}

// The data bus as eight one-bit wires under an analyser's own names, found
// through the map, decodes as the vector does.
TEST(LptcheckDecode, MappedChannelsReadAsTheBoardsSignals) {
  std::string vcd =
      "$timescale 1 us $end\n$scope module libsigrok $end\n"
      "$var wire 1 ! D8 $end\n$var wire 1 \" D9 $end\n$var wire 1 # D10 $end\n"
      "$var wire 1 $ D11 $end\n";
  for (int i = 0; i < 8; ++i) {
    vcd += "$var wire 1 " + std::string(1, static_cast<char>('%' + i)) + " D" + std::to_string(i) +
           " $end\n";
  }
  vcd += "$upscope $end\n$enddefinitions $end\n";
  // 0x41 'A' on D0-D7 (D0 and D6 high), a data write (RS high), E for 3 us.
  vcd += "#0 0! 0\" 0# 1$ 0% 0& 0' 0( 0) 0* 0+ 0,\n#10 1\" 1% 1+\n#20 1!\n#23 0!\n#100\n";
  lptcheck::SignalNames names;
  ASSERT_EQ(names.ApplyMap("E=D8,RS_DQ=D9,RST=D10,CLK=D11"), "");
  const auto d = Decode(vcd, names);
  ASSERT_TRUE(d.ok) << d.problem.what;
  ASSERT_EQ(d.events.size(), 1u);
  EXPECT_EQ(d.events[0].detail, "A");
  EXPECT_EQ(d.events[0].t, 23u);
}

// Identifiers of several characters (GTKWave's for large designs), the
// wires in nested scopes, and the bus as bit-selected one-bit wires.
TEST(LptcheckDecode, LongIdentifiersNestedScopesAndBitSelects) {
  std::string vcd =
      "$timescale 100 ns $end\n$scope module top $end\n$scope module board $end\n"
      "$var wire 1 e#1 E $end\n$var wire 1 rs RS_DQ $end\n$var wire 1 !! RST $end\n"
      "$var wire 1 ck CLK $end\n";
  for (int i = 0; i < 8; ++i) {
    vcd += "$var wire 1 d" + std::to_string(i) + " D [" + std::to_string(i) + "] $end\n";
  }
  vcd += "$upscope $end\n$upscope $end\n$enddefinitions $end\n#0\n0e#1\n0rs\n0!!\n1ck\n";
  for (int i = 0; i < 8; ++i) vcd += "0d" + std::to_string(i) + "\n";
  // 'Z' = 0x5A: D1, D3, D4, D6.
  vcd += "#10\n1rs\n1d1\n1d3\n1d4\n1d6\n#20\n1e#1\n#30\n0e#1\n#1000\n";
  const auto d = Decode(vcd);
  ASSERT_TRUE(d.ok) << d.problem.line << ": " << d.problem.what;
  ASSERT_EQ(d.events.size(), 1u);
  EXPECT_EQ(d.events[0].detail, "Z");
  EXPECT_EQ(d.events[0].t, 30u);  // #30 in 100 ns units
}

TEST(LptcheckDecode, MapNamingAnotherWiresDefaultTakesItAway) {
  lptcheck::SignalNames names;
  ASSERT_EQ(names.ApplyMap("E=D0,D0=D8"), "");
  EXPECT_EQ(names.wire[lptcheck::kE], "D0");
  EXPECT_EQ(names.wire[lptcheck::kD0], "D8");
  lptcheck::SignalNames other;
  ASSERT_EQ(other.ApplyMap("E=D0"), "");
  EXPECT_EQ(other.wire[lptcheck::kD0], "") << "the board's D0 is found by its usual names";
  EXPECT_EQ(other.mapped, std::vector<std::string>{"D0"})
      << "but no longer as the analyser's D0, which the map gave to E";
  EXPECT_NE(other.ApplyMap("X=D3"), "");
  EXPECT_NE(other.ApplyMap("E"), "");
  ASSERT_EQ(other.ApplyMap("D=DATA"), "");
  EXPECT_EQ(other.bus, "DATA");
}

}  // namespace
