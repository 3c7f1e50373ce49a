// SPDX-License-Identifier: MIT
// Captures of HD44780 boards other than the add-on: the wire sets that make
// a capture, a 4-bit wiring decoded as the controller takes it (8-bit after
// power-up, nibble pairs after a function set with DL=0, the resync
// sequences), reads with R/W high, 4-line geometry, and GHDL's std_logic
// values. Expected bytes and addresses come from the HD44780 data sheet's
// instruction table, written out here, not from lptcheck's own tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/lptcheck/capture.h"

namespace {

using lptcheck::Event;
using lptcheck_test::Decode;
using lptcheck_test::Decoded;

// A capture of any wires: one-bit signals by name, changes by time.
class Wires {
 public:
  explicit Wires(std::vector<std::string> names, std::string timescale = "1 ns")
      : names_(std::move(names)), timescale_(std::move(timescale)) {}
  Wires& Set(std::uint64_t t, const std::string& name, char value) {
    changes_[t][name] = value;
    return *this;
  }
  // The four data lines D4-D7 (named `prefix`4 .. `prefix`7) to a nibble.
  Wires& Nibble(std::uint64_t t, unsigned nibble, const std::string& prefix = "D") {
    for (int i = 0; i < 4; ++i)
      Set(t, prefix + std::to_string(4 + i), (nibble >> i) & 1 ? '1' : '0');
    return *this;
  }
  std::string Vcd(const std::string& start_value = "0") const {
    std::string v = "$timescale " + timescale_ + " $end\n$scope module bench $end\n";
    for (std::size_t i = 0; i < names_.size(); ++i) {
      v += "$var wire 1 " + Id(i) + " " + names_[i] + " $end\n";
    }
    v += "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n";
    for (std::size_t i = 0; i < names_.size(); ++i) v += start_value + Id(i) + "\n";
    v += "$end\n";
    for (const auto& [t, changes] : changes_) {
      v += "#" + std::to_string(t) + "\n";
      for (const auto& [name, value] : changes) v += std::string(1, value) + Id(Index(name)) + "\n";
    }
    return v;
  }

 private:
  static std::string Id(std::size_t i) { return std::string(1, static_cast<char>('!' + i)); }
  std::size_t Index(const std::string& name) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (names_[i] == name) return i;
    }
    ADD_FAILURE() << "no wire " << name;
    return 0;
  }
  std::vector<std::string> names_;
  std::string timescale_;
  std::map<std::uint64_t, std::map<std::string, char>> changes_;
};

// A host as Arduino's LiquidCrystal drives a 4-bit wiring: RS and the
// nibble, E high for 1 us, low, then 100 us before the next nibble (2 ms
// after clear and home). Times in ns.
class FourBitHost {
 public:
  explicit FourBitHost(Wires* w, std::string e = "E", std::string rs = "RS",
                       std::string prefix = "D")
      : w_(w), e_(std::move(e)), rs_(std::move(rs)), prefix_(std::move(prefix)) {}
  void Nibble(bool rs, unsigned nibble, std::uint64_t wait_ns = 100000) {
    w_->Set(t_, rs_, rs ? '1' : '0').Nibble(t_, nibble, prefix_);
    w_->Set(t_ + 1000, e_, '1').Set(t_ + 2000, e_, '0');
    t_ += 2000 + wait_ns;
  }
  void Byte(bool rs, std::uint8_t b) {
    Nibble(rs, b >> 4);
    Nibble(rs, b & 0x0F, !rs && (b == 0x01 || b == 0x02) ? 2000000 : 100000);
  }
  std::uint64_t t_ = 1000;

 private:
  Wires* w_;
  std::string e_, rs_, prefix_;
};

std::vector<int> InstructionCodes(const Decoded& d) {
  std::vector<int> out;
  for (const Event& e : d.events) {
    if (e.kind == Event::Kind::kInstruction) out.push_back(e.code);
  }
  return out;
}

std::vector<std::string> Problems(const Decoded& d) {
  std::vector<std::string> out;
  for (const Event& e : d.events) {
    if (e.kind == Event::Kind::kViolation) out.push_back(e.detail);
  }
  return out;
}

std::string Texts(const Decoded& d) {
  std::string out;
  for (const Event& e : d.events) {
    if (e.kind == Event::Kind::kText) out += e.detail;
  }
  return out;
}

// Which sets of wires make a capture: the LCD with 8 or 4 data lines, R/W
// optional; the DS1620; both; anything else refused naming what is missing.
// The device a capture lacks is listed once as not checked.
TEST(LptcheckOtherBoards, TheWireSetsThatMakeACapture) {
  const struct {
    const char* name;
    std::vector<std::string> wires;
    std::string refusal;  // "" when read
    std::vector<std::string> not_checked;
  } kCases[] = {
      {"8-bit LCD",
       {"E", "RS", "D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7"},
       "",
       {"the DS1620's rules and its transactions"}},
      {"4-bit LCD with R/W, other case and names",
       {"en", "rs", "r_w", "db4", "db5", "db6", "db7"},
       "",
       {"the DS1620's rules and its transactions"}},
      {"DS1620 alone", {"DQ", "CLK", "RST"}, "", {"the HD44780's rules and what it was given"}},
      {"both on separate wires",
       {"E", "RS", "RW", "D4", "D5", "D6", "D7", "DQ", "CLK", "RST"},
       "",
       {}},
      {"an analyser's default channels",
       {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9", "D10", "D11"},
       "no signal for E, RS (an LCD capture needs E, RS and D0-D7 or D4-D7, a DS1620 capture DQ, "
       "CLK and RST); name it with --map",
       {}},
      {"the DS1620 without RST",
       {"DQ", "CLK"},
       "no signal for RST (an LCD capture needs E, RS and D0-D7 or D4-D7, a DS1620 capture DQ, "
       "CLK and RST); name it with --map",
       {}},
      {"half of D0-D3",
       {"E", "RS", "D2", "D3", "D4", "D5", "D6", "D7"},
       "D0-D3 are only partly in the capture (no signal for D0, D1); name them with --map, or "
       "D0=-,D1=-,D2=-,D3=- for a 4-bit wiring",
       {}},
      {"E and EN both",
       {"E", "EN", "RS", "D4", "D5", "D6", "D7"},
       "E is ambiguous: bench.E, bench.EN; choose one with --map E=SCOPE.NAME",
       {}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    const Decoded d = Decode(Wires(k.wires).Vcd() + "#100000\n");
    if (!k.refusal.empty()) {
      ASSERT_FALSE(d.ok);
      EXPECT_TRUE(d.problem.names);
      EXPECT_EQ(d.problem.what, k.refusal);
      continue;
    }
    ASSERT_TRUE(d.ok) << d.problem.what;
    std::vector<std::string> not_checked;
    for (const Event& e : d.events) {
      if (e.kind == Event::Kind::kNotChecked) not_checked.push_back(e.name);
    }
    EXPECT_EQ(not_checked, k.not_checked);
    EXPECT_EQ(d.summary.violations, 0u);
  }
  // A 4-bit wiring whose D0-D3 are in the file but not connected: named -.
  lptcheck::SignalNames names;
  ASSERT_EQ(names.ApplyMap("D0=-,D1=-,D2=-,D3=-"), "");
  const Decoded unconnected =
      Decode(Wires({"E", "RS", "D0", "D1", "D4", "D5", "D6", "D7"}).Vcd() + "#10\n", names);
  EXPECT_TRUE(unconnected.ok) << unconnected.problem.what;
}

// LiquidCrystal's begin() on a 4-bit wiring: 0x3 three times and 0x2 as
// single nibbles (the controller is in 8-bit mode, each E fall one
// instruction with DB0-DB3 read as 0), then byte pairs: function set 0x28,
// display on 0x0C, clear 0x01, entry mode 0x06, then "Hi".
TEST(LptcheckOtherBoards, FourBitWiringDecodesAsTheControllerTakesIt) {
  Wires w({"E", "RS", "D4", "D5", "D6", "D7"});
  FourBitHost host(&w);
  host.t_ = 50000000;  // 50 ms after power-up
  host.Nibble(false, 0x3, 4500000);
  host.Nibble(false, 0x3, 4500000);
  host.Nibble(false, 0x3, 150000);
  host.Nibble(false, 0x2);
  for (std::uint8_t b : {0x28, 0x0C, 0x01, 0x06}) host.Byte(false, b);
  for (char c : std::string("Hi")) host.Byte(true, static_cast<std::uint8_t>(c));
  const Decoded d = Decode(w.Vcd() + "#" + std::to_string(host.t_ + 1000) + "\n");
  ASSERT_TRUE(d.ok) << d.problem.what;
  EXPECT_EQ(Problems(d), std::vector<std::string>{});
  EXPECT_EQ(InstructionCodes(d),
            (std::vector<int>{0x30, 0x30, 0x30, 0x20, 0x28, 0x0C, 0x01, 0x06}));
  EXPECT_EQ(Texts(d), "Hi");
  ASSERT_EQ(d.summary.lines.size(), 2u);
  EXPECT_EQ(d.summary.lines[0], "Hi              ");
}

// The resync that ends in 4-bit mode from any state: a capture that begins
// in 4-bit mode (--bus 4) half-way through a byte pairs the stray nibble
// with the first 0x3, then 0x3 0x3 make 0x33 (DL=1: 8-bit), and 0x2 alone
// sets 4-bit. Without --bus the controller's power-up state (8-bit) is
// assumed and the same nibbles are single instructions.
TEST(LptcheckOtherBoards, ResyncEndsInFourBitModeFromEitherMode) {
  Wires w({"E", "RS", "D4", "D5", "D6", "D7"});
  FourBitHost host(&w);
  host.Nibble(false, 0x0);  // the low half of a byte whose high half came before the capture
  for (unsigned n : {0x3u, 0x3u, 0x3u, 0x2u}) host.Nibble(false, n, 5000000);
  host.Byte(false, 0x28);
  host.Byte(true, 'A');
  const std::string vcd = w.Vcd() + "#" + std::to_string(host.t_ + 1000) + "\n";
  lptcheck::DecodeSettings four;
  four.bus_bits = 4;
  const Decoded in_four = Decode(vcd, {}, {}, sim::kHd44780Below45V, nullptr, four);
  ASSERT_TRUE(in_four.ok) << in_four.problem.what;
  EXPECT_EQ(InstructionCodes(in_four), (std::vector<int>{0x03, 0x33, 0x20, 0x28}));
  EXPECT_EQ(Texts(in_four), "A");
  const Decoded from_power_up = Decode(vcd);
  ASSERT_TRUE(from_power_up.ok) << from_power_up.problem.what;
  EXPECT_EQ(InstructionCodes(from_power_up),
            (std::vector<int>{0x00, 0x30, 0x30, 0x30, 0x20, 0x28}));
  EXPECT_EQ(Texts(from_power_up), "A");
}

// R/W high: the controller drives the bus and nothing is written. A busy
// flag read shows BF and the address; once it reads clear the host may
// write at once, however short the execution time since the last write.
// The read data's delay after E rises (tDDR) and hold after E falls (tDHR)
// are judged where the capture shows them.
TEST(LptcheckOtherBoards, ReadsWithRwHighAreShownAndNeverWritten) {
  const std::vector<std::string> names = {"E",  "RS", "RW", "D0", "D1", "D2",
                                          "D3", "D4", "D5", "D6", "D7"};
  auto bus = [](Wires& w, std::uint64_t t, unsigned byte) {
    for (int i = 0; i < 8; ++i) w.Set(t, "D" + std::to_string(i), (byte >> i) & 1 ? '1' : '0');
  };
  auto write = [&](Wires& w, std::uint64_t t, bool rs, unsigned byte) {
    w.Set(t, "RS", rs ? '1' : '0').Set(t, "RW", '0');
    bus(w, t, byte);
    w.Set(t + 100, "E", '1').Set(t + 600, "E", '0');
  };
  // A read from t: RS and R/W set, E high 100 ns later, the controller's
  // byte on the bus `delay` after the rise, E low 500 ns after the rise,
  // the bus let go `hold` after the fall.
  auto read = [&](Wires& w, std::uint64_t t, bool rs, unsigned byte, std::uint64_t delay,
                  std::uint64_t hold) {
    w.Set(t, "RS", rs ? '1' : '0').Set(t, "RW", '1');
    w.Set(t + 100, "E", '1');
    bus(w, t + 100 + delay, byte);
    w.Set(t + 600, "E", '0');
    bus(w, t + 600 + hold, 0x00);
  };
  Wires polled(names);
  write(polled, 1000, true, 'A');             // a data write: busy 37 us
  read(polled, 3000, false, 0x81, 100, 20);   // busy, address 0x01
  read(polled, 6000, false, 0x01, 100, 20);   // not busy
  write(polled, 8000, true, 'B');             // 7 us after 'A': allowed by the read
  read(polled, 100000, true, 0x42, 100, 20);  // reads 'B' back
  const Decoded d = Decode(polled.Vcd() + "#200000\n");
  ASSERT_TRUE(d.ok) << d.problem.what;
  EXPECT_EQ(Problems(d), std::vector<std::string>{});
  std::vector<std::string> reads;
  for (const Event& e : d.events) {
    if (e.kind == Event::Kind::kRead)
      reads.push_back(e.name + " " + e.detail + " " + std::to_string(e.code));
  }
  EXPECT_EQ(reads, (std::vector<std::string>{"busy flag busy, address 0x01 129",
                                             "busy flag not busy, address 0x01 1", "data  66"}));
  EXPECT_EQ(Texts(d), "AB");
  EXPECT_EQ(d.summary.characters, 2u);

  // Without the read the same write is too early; a slow or short-held
  // read is broken (360 ns and 5 ns at 2.7-4.5 V).
  Wires unpolled(names);
  write(unpolled, 1000, true, 'A');
  read(unpolled, 3000, false, 0x81, 361, 20);
  read(unpolled, 4000, false, 0x81, 100, 0);
  write(unpolled, 8000, true, 'B');
  const Decoded late = Decode(unpolled.Vcd() + "#200000\n");
  ASSERT_TRUE(late.ok) << late.problem.what;
  EXPECT_EQ(Problems(late),
            (std::vector<std::string>{
                "read data valid 361 ns after E rose, later than 360 ns (tDDR)",
                "read data held 0 ns after E fell, shorter than 5 ns (tDHR)",
                "data write 0x42 while the last data write 0x41 is still executing (7 us after "
                "it, needs 37 us)"}));
}

// 4-line modules are two controller lines shown as two rows each: line 3
// continues line 1 from the module's width on (20x4: 0x14, 16x4: 0x10),
// line 4 continues line 2 (0x54, 0x50).
TEST(LptcheckOtherBoards, FourLineModulesShowEveryLine) {
  const struct {
    int columns;
    std::uint8_t line3, line4;  // the data sheet's DDRAM addresses
  } kCases[] = {{20, 0x14, 0x54}, {16, 0x10, 0x50}};
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.columns);
    lptcheck_test::Capture c("1 ns");
    std::uint64_t t = 1000;
    auto instruction = [&](std::uint8_t b) { t = c.LcdWrite(t, false, b) + 2000000; };
    auto text = [&](const std::string& s) {
      for (char ch : s) t = c.LcdWrite(t, true, static_cast<std::uint8_t>(ch)) + 50000;
    };
    instruction(0x38);
    instruction(0x0C);
    instruction(0x80);
    text("one");
    instruction(0xC0);
    text("two");
    instruction(static_cast<std::uint8_t>(0x80 | k.line3));
    text("three");
    instruction(static_cast<std::uint8_t>(0x80 | k.line4));
    text("four");
    lptcheck::DecodeSettings geometry;
    geometry.columns = k.columns;
    geometry.lines = 4;
    const Decoded d = Decode(c.Vcd(), {}, {}, sim::kHd44780Below45V, nullptr, geometry);
    ASSERT_TRUE(d.ok) << d.problem.what;
    const std::string pad(static_cast<std::size_t>(k.columns), ' ');
    auto row = [&](const std::string& s) { return s + pad.substr(s.size()); };
    EXPECT_EQ(d.summary.lines,
              (std::vector<std::string>{row("one"), row("two"), row("three"), row("four")}));
  }
}

// An 8x1 module in the controller's one-line mode: one row of 8, the
// 80-position line from the shift on.
TEST(LptcheckOtherBoards, OneLineModulesShowOneRow) {
  lptcheck_test::Capture c("1 ns");
  std::uint64_t t = 1000;
  t = c.LcdWrite(t, false, 0x30) + 2000000;  // function set: 8-bit, 1 line
  t = c.LcdWrite(t, false, 0x0C) + 2000000;
  for (char ch : std::string("one line"))
    t = c.LcdWrite(t, true, static_cast<std::uint8_t>(ch)) + 50000;
  lptcheck::DecodeSettings geometry;
  geometry.columns = 8;
  geometry.lines = 1;
  const Decoded d = Decode(c.Vcd(), {}, {}, sim::kHd44780Below45V, nullptr, geometry);
  ASSERT_TRUE(d.ok) << d.problem.what;
  EXPECT_EQ(d.summary.lines, std::vector<std::string>{"one line"});
}

// GHDL writes VHDL's std_logic: every signal starts at U, L and H are weak
// 0 and 1, and W, X and - are unknown. A capture starting at U is read,
// and the write it carries decoded.
TEST(LptcheckOtherBoards, StdLogicValuesAsGhdlWritesThem) {
  Wires w({"E", "RS", "D4", "D5", "D6", "D7"});
  // 0x20 then 0x41 from power-up: function set 4-bit... as single 8-bit
  // instructions: 0x2 (function set 0x20), then the pair 0x4 0x1 is 'A'.
  w.Set(1000, "E", 'L').Set(1000, "RS", '0').Nibble(1000, 0x2);
  w.Set(1200, "E", '1').Set(2000, "E", '0');
  w.Set(100000, "RS", 'H').Set(100000, "D4", 'L').Set(100000, "D5", 'L');
  w.Set(100000, "D6", 'H').Set(100000, "D7", 'L');
  w.Set(100200, "E", 'H').Set(101000, "E", 'L');
  w.Set(101500, "D7", 'X').Set(102000, "D7", '0');
  w.Set(200000, "D4", '1').Set(200000, "D6", '0').Set(200200, "E", '1').Set(201000, "E", '0');
  w.Set(202000, "RS", 'W').Set(203000, "RS", '-').Set(204000, "RS", 'Z');
  const Decoded d = Decode(w.Vcd("U") + "#300000\n");
  ASSERT_TRUE(d.ok) << d.problem.what;
  EXPECT_EQ(Problems(d), std::vector<std::string>{});
  EXPECT_EQ(InstructionCodes(d), std::vector<int>{0x20});
  EXPECT_EQ(Texts(d), "A");
  // A vector of std_logic digits.
  const std::string vector_bench =
      "$timescale 1 ns $end\n$var reg 1 ! e $end\n$var reg 1 \" rs $end\n"
      "$var reg 4 # db [7:4] $end\n$enddefinitions $end\n#0\nU!\nU\"\nbUUUU #\n"
      "#1000\nL!\nL\"\nb0L1L #\n#1200\nH!\n#2000\nL!\n#100000\n";
  const Decoded v = Decode(vector_bench);
  ASSERT_TRUE(v.ok) << v.problem.what;
  EXPECT_EQ(InstructionCodes(v), std::vector<int>{0x20});
}

}  // namespace
