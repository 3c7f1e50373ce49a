// SPDX-License-Identifier: MIT
// The board: register bits to connector pins, the wired pin 14, the BIOS
// table, the snapshot (parsed back as JSON) and the waveform.
#include "sim/board.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "sim/snapshot_json.h"
#include "sim/vcd_trace.h"
#include "tests/support/json_value.h"
#include "tests/support/kept_trace.h"

namespace {

using testsupport::Json;
using testsupport::JsonReader;
using testsupport::KeptTrace;

constexpr int kData = 0, kStatus = 1, kControl = 2;

TEST(BoardBios, BasesOfThePortsPresent) {
  sim::BoardConfig c;
  c.ports = {1, 2, 3, 4};
  sim::Board all(c);
  EXPECT_EQ(all.BaseAddress(1), 0x378);
  EXPECT_EQ(all.BaseAddress(2), 0x278);
  EXPECT_EQ(all.BaseAddress(3), 0x3BC);
  EXPECT_EQ(all.BaseAddress(4), 0x2BC);
  EXPECT_EQ(all.BaseAddress(0), 0);
  EXPECT_EQ(all.BaseAddress(5), 0);
  c.ports = {3};
  sim::Board one(c);
  EXPECT_EQ(one.BaseAddress(1), 0);
  EXPECT_EQ(one.BaseAddress(3), 0x3BC);
}

// The line table: what each control bit does at its pin.
TEST(BoardPins, ControlBitsZeroOneAndThreeAreInvertedTwoIsNot) {
  struct Case {
    std::uint8_t control;
    bool e, rs_dq, rst, clk;
  };
  const Case cases[] = {
      {0x00, true, true, false, true},   {0x01, false, true, false, true},
      {0x02, true, false, false, true},  {0x04, true, true, true, true},
      {0x08, true, true, false, false},  {0x03, false, false, false, true},
      {0x0F, false, false, true, false}, {0x30, true, true, false, true},
  };
  sim::Board board{sim::BoardConfig{}};
  std::uint64_t t = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.control));
    // Through the idle state each time, so no transaction is opened oddly.
    board.WriteRegister(kControl, c.control, t += 1000);
    const sim::Pins p = board.pins();
    EXPECT_EQ(p.e, c.e);
    EXPECT_EQ(p.rs_dq, c.rs_dq);
    EXPECT_EQ(p.rst, c.rst);
    EXPECT_EQ(p.clk, c.clk);
    EXPECT_EQ(board.ReadRegister(kControl, t), c.control & 0x3F);
    // Status bit 6 reads pin 14; the unconnected inputs read as documented.
    EXPECT_EQ(board.ReadRegister(kStatus, t), c.rs_dq ? 0x7F : 0x3F);
  }
}

TEST(BoardPins, ControlReadsBackBitsZeroToFive) {
  sim::Board board{sim::BoardConfig{}};
  EXPECT_EQ(board.ReadRegister(kControl, 0), 0x03);  // at rest before any write
  board.WriteRegister(kControl, 0xC3, 10);
  EXPECT_EQ(board.ReadRegister(kControl, 10), 0x03);
}

TEST(BoardPins, DataLinesCarryTheByteAndFloatHighAsInputs) {
  sim::Board board{sim::BoardConfig{}};
  board.WriteRegister(kData, 0x5A, 10);
  EXPECT_EQ(board.pins().data, 0x5A);
  EXPECT_EQ(board.ReadRegister(kData, 10), 0x5A);
  board.WriteRegister(kControl, 0x03 | 0x20, 20);
  EXPECT_EQ(board.pins().data, 0xFF);
}

// Pin 14 is low when either side pulls it low: the PC (control bit 1 set) or
// the DS1620 sending a 0.
TEST(BoardPins, PinFourteenIsWired) {
  sim::BoardConfig config;
  sim::Board board(config);
  std::uint64_t t = 1000;
  auto control = [&](std::uint8_t v) { board.WriteRegister(kControl, v, t += 1000); };
  // Read TL (0xA2); TL as shipped is 40 = 0b000101000: bit 0 is 0.
  control(0x07);  // /RST high, DQ low, CLK high, E low
  for (int i = 0; i < 8; ++i) {
    const bool bit = ((0xA2 >> i) & 1) != 0;
    control(static_cast<std::uint8_t>(0x0D | (bit ? 0 : 0x02)));  // CLK low, DQ = bit
    control(static_cast<std::uint8_t>(0x05 | (bit ? 0 : 0x02)));  // CLK high
  }
  control(0x05);  // PC lets DQ go high
  EXPECT_TRUE(board.pins().rs_dq);
  control(0x0D);  // CLK low: the chip sends bit 0, a 0
  EXPECT_TRUE(board.thermometer().PullsDqLow());
  EXPECT_FALSE(board.pins().rs_dq);
  EXPECT_EQ(board.ReadRegister(kStatus, t) & 0x40, 0);
  control(0x05);
  control(0x0D);  // bit 1, a 0
  control(0x05);
  control(0x0D);  // bit 2, a 0
  control(0x05);
  control(0x0D);  // bit 3: 1
  EXPECT_EQ(board.ReadRegister(kStatus, t) & 0x40, 0x40);
  // CLK high first: a CLK edge in the very write that takes /RST low is
  // 0 ns before it (tCCH).
  control(0x05);
  control(0x01);  // /RST low ends it
  EXPECT_TRUE(board.violations().empty());
}

TEST(BoardPins, AnEPulseInsideATransactionIsABreach) {
  sim::Board board{sim::BoardConfig{}};
  board.WriteRegister(kControl, 0x07, 1000);  // /RST high
  board.WriteRegister(kControl, 0x06, 2000);  // E high
  board.WriteRegister(kControl, 0x07, 3000);  // E low
  board.WriteRegister(kControl, 0x03, 4000);  // /RST low (a transaction with no command)
  ASSERT_GE(board.violations().size(), 1u);
  EXPECT_EQ(board.violations()[0].device, "lcd");
  EXPECT_NE(board.violations()[0].what.find("E pulse while a DS1620 transaction is open"),
            std::string::npos);
}

// Writes a byte to the LCD through the registers, timed like the driver.
void LcdWrite(sim::Board& board, std::uint64_t& t, bool rs, std::uint8_t byte) {
  board.WriteRegister(kData, byte, t += 1000);
  const std::uint8_t rs_bits = rs ? 0x00 : 0x02;
  board.WriteRegister(kControl, static_cast<std::uint8_t>(0x01 | rs_bits), t += 1000);
  board.WriteRegister(kControl, rs_bits, t += 1000);
  board.WriteRegister(kControl, static_cast<std::uint8_t>(0x01 | rs_bits), t += 1000);
}

TEST(BoardSnapshot, IsValidJsonWithTheDocumentedFields) {
  sim::BoardConfig config;
  config.sensor = [](std::uint64_t) { return -12.5; };
  sim::Board board(config);
  EXPECT_EQ(board.Open(1), 0x378);
  std::uint64_t t = 10000;
  for (int b : {0x38, 0x38, 0x38, 0x0C, 0x06, 0x01})
    LcdWrite(board, t, false, static_cast<std::uint8_t>(b));
  t += 2000;
  // Quote, backslash (the yen sign on the module, still 0x5C), a CGRAM code,
  // the degree sign's code and 0x7F.
  for (int c : {0x22, 0x5C, 0x01, 0xDF, 0x7F, 0x41})
    LcdWrite(board, t, true, static_cast<std::uint8_t>(c));
  LcdWrite(board, t, false, 0x18);  // one left shift
  const std::string json = sim::TakeSnapshot(board, 123456);
  const auto parsed = JsonReader::Parse(json);
  ASSERT_TRUE(parsed) << json;
  const Json& j = *parsed;
  EXPECT_EQ(j["time_us"].number, 123456);
  const Json& port = j["port"];
  EXPECT_EQ(port["base"].number, 0x378);
  EXPECT_EQ(port["data"].number, 0x18);
  EXPECT_EQ(port["control"].number, 0x03);
  EXPECT_EQ(port["status"].number, 0x3F);
  EXPECT_EQ(port["writes"].number, 13 * 4);
  EXPECT_EQ(port["reads"].number, 0);

  const Json& lcd = j["lcd"];
  ASSERT_EQ(lcd["visible"].items.size(), 2u);
  std::u32string line1 = U"\\\u0001\u00DF\u007FA";
  line1 += std::u32string(11, U' ');
  EXPECT_TRUE(lcd["visible"][0].text == line1);
  EXPECT_TRUE(lcd["visible"][1].text == std::u32string(16, U' '));
  ASSERT_EQ(lcd["ddram"].items.size(), 2u);
  ASSERT_EQ(lcd["ddram"][0].items.size(), 40u);
  ASSERT_EQ(lcd["ddram"][1].items.size(), 40u);
  EXPECT_EQ(lcd["ddram"][0][0].number, '"');
  EXPECT_EQ(lcd["ddram"][0][3].number, 0xDF);
  EXPECT_EQ(lcd["ddram"][1][39].number, 0x20);
  EXPECT_EQ(lcd["address"].number, 6);
  EXPECT_EQ(lcd["shift"].number, 1);
  EXPECT_TRUE(lcd["display"].boolean);
  EXPECT_FALSE(lcd["cursor"].boolean);
  EXPECT_FALSE(lcd["blink"].boolean);
  EXPECT_TRUE(lcd["increment"].boolean);
  EXPECT_TRUE(lcd["eight_bit"].boolean);
  EXPECT_TRUE(lcd["two_lines"].boolean);
  EXPECT_EQ(lcd["instructions"].number, 7);
  EXPECT_EQ(lcd["characters"].number, 6);

  const Json& ds = j["ds1620"];
  for (const char* key : {"temperature", "th", "tl", "config", "converting", "thigh", "tlow",
                          "tcom", "transactions"}) {
    EXPECT_TRUE(ds.has(key)) << key;
  }
  EXPECT_EQ(ds["th"].number, sim::kDs1620FactoryTh);
  EXPECT_EQ(ds["tl"].number, sim::kDs1620FactoryTl);
  EXPECT_EQ(ds["config"].number, 0x88);
  EXPECT_FALSE(ds["converting"].boolean);
  EXPECT_EQ(ds["transactions"].number, 0);
  EXPECT_EQ(j["violations"].kind, Json::Kind::kArray);
  EXPECT_TRUE(j["violations"].items.empty());
}

TEST(BoardSnapshot, ListsViolationsAndSeesConversionsDueByItsTime) {
  sim::BoardConfig config;
  config.sensor = [](std::uint64_t) { return -12.5; };
  sim::Board board(config);
  std::uint64_t t = 1000;
  // Start convert, 0xEE, on the three wires.
  board.WriteRegister(kControl, 0x07, t += 1000);
  for (int i = 0; i < 8; ++i) {
    const bool bit = ((0xEE >> i) & 1) != 0;
    board.WriteRegister(kControl, static_cast<std::uint8_t>(0x0D | (bit ? 0 : 0x02)), t += 1000);
    board.WriteRegister(kControl, static_cast<std::uint8_t>(0x05 | (bit ? 0 : 0x02)), t += 1000);
  }
  board.WriteRegister(kControl, 0x01, t += 1000);
  board.WriteRegister(kControl, 0x09, t += 1000);  // CLK edge outside a transaction
  const auto parsed = JsonReader::Parse(sim::TakeSnapshot(board, t + 800000));
  ASSERT_TRUE(parsed);
  const Json& j = *parsed;
  EXPECT_EQ(j["ds1620"]["temperature"].number, -25);
  EXPECT_TRUE(j["ds1620"]["converting"].boolean);  // continuous
  EXPECT_EQ(j["ds1620"]["transactions"].number, 1);
  ASSERT_EQ(j["violations"].items.size(), 1u);
  const Json& v = j["violations"][0];
  EXPECT_EQ(v["time_us"].number, static_cast<long long>(t));
  EXPECT_TRUE(v["device"].text == U"ds1620");
  EXPECT_FALSE(v["what"].text.empty());
}

TEST(BoardTrace, VcdHeaderAndChanges) {
  const auto waveform = std::make_shared<KeptTrace>();
  sim::BoardConfig config;
  config.trace = waveform;
  config.trace_data_bus = true;  // LPTSIM_TRACE_BUS=on: the vector too
  {
    sim::Board board(config);
    board.WriteRegister(kData, 0x81, 1500);
    board.WriteRegister(kControl, 0x02, 2500);  // E high
    board.WriteRegister(kControl, 0x02, 2600);  // nothing changes
    board.FlushTrace();
  }
  const std::string vcd = waveform->bytes();
  EXPECT_NE(vcd.find("$timescale 1 us $end"), std::string::npos);
  EXPECT_NE(vcd.find("$scope module lpt $end"), std::string::npos);
  for (const char* var :
       {"$var wire 1 ! E $end", "$var wire 1 \" RS_DQ $end", "$var wire 1 # RST $end",
        "$var wire 1 $ CLK $end", "$var wire 1 % D0 $end", "$var wire 1 , D7 $end",
        "$var wire 8 - D [7:0] $end"}) {
    EXPECT_NE(vcd.find(var), std::string::npos) << var;
  }
  EXPECT_NE(vcd.find("$enddefinitions $end"), std::string::npos);
  // Initial values at 0: E low, pin 14 low, /RST low, CLK high, data 0.
  const std::size_t dump = vcd.find("#0\n$dumpvars\n");
  ASSERT_NE(dump, std::string::npos);
  EXPECT_EQ(vcd.substr(dump + 13, 12), "0!\n0\"\n0#\n1$\n");
  EXPECT_NE(vcd.find("0,\nb00000000 -\n$end\n", dump), std::string::npos) << vcd;
  // D0 and D7 rise at 1500, with the vector; E alone at 2500; nothing at 2600.
  EXPECT_NE(vcd.find("#1500\n1%\n1,\nb10000001 -\n#2500\n"), std::string::npos) << vcd;
  EXPECT_NE(vcd.find("#2500\n1!\n"), std::string::npos) << vcd;
  EXPECT_EQ(vcd.find("b", vcd.find("#2500")), std::string::npos) << "D did not change: " << vcd;
  EXPECT_EQ(vcd.find("#2600"), std::string::npos);
}

TEST(BoardTrace, DatedWhenStartedInUtc) {
  for (const auto& [started, date] :
       {std::pair<std::time_t, const char*>{0, "$date 1970-01-01 00:00:00 UTC $end\n"},
        std::pair<std::time_t, const char*>{1798049109, "$date 2026-12-23 18:05:09 UTC $end\n"}}) {
    KeptTrace sink;
    { sim::VcdTrace trace(sink, sim::VcdTrace::kDefaultMaxBytes, started); }
    const std::string vcd = sink.bytes();
    EXPECT_EQ(vcd.rfind(date, 0), 0u) << vcd;
  }
}

// Every data byte's bits, D7 first, on the vector; the wires D0-D7 agree.
TEST(BoardTrace, DataVectorFollowsEveryByte) {
  KeptTrace sink;
  {
    sim::VcdTrace trace(sink, sim::VcdTrace::kDefaultMaxBytes, std::time(nullptr),
                        /*data_bus=*/true);
    sim::Pins p{false, false, false, true, 0x00};
    trace.Record(p, 0);
    std::uint64_t t = 0;
    for (const std::uint8_t byte : {0x01, 0x80, 0xA5, 0xFF, 0x00}) {
      p.data = byte;
      trace.Record(p, t += 100);
    }
  }
  const std::string vcd = sink.bytes();
  for (const char* change :
       {"#100\n1%\nb00000001 -\n", "#200\n0%\n1,\nb10000000 -\n", "#300\n1%\n1'\n1*\nb10100101 -\n",
        "#400\n1&\n1(\n1)\n1+\nb11111111 -\n",
        "#500\n0%\n0&\n0'\n0(\n0)\n0*\n0+\n0,\nb00000000 -\n"}) {
    EXPECT_NE(vcd.find(change), std::string::npos) << change << " in\n" << vcd;
  }
}

TEST(BoardTrace, StopsAtItsSizeCapWithANote) {
  KeptTrace sink;
  {
    sim::VcdTrace trace(sink, 2000);
    sim::Pins p{false, false, false, true, 0};
    for (int i = 0; i < 1000; ++i) {
      p.e = !p.e;
      trace.Record(p, static_cast<std::uint64_t>(i) * 10);
    }
  }
  const std::string vcd = sink.bytes();
  EXPECT_LE(vcd.size(), 2200u);
  EXPECT_NE(vcd.find("size limit of 2000 bytes reached"), std::string::npos);
}

TEST(BoardTrace, StreamsWhatIsOlderThanASecondWithoutAFlush) {
  KeptTrace sink;
  sim::VcdTrace trace(sink);
  sim::Pins p{false, false, false, true, 0};
  trace.Record(p, 0);
  p.e = true;
  trace.Record(p, 400000);
  p.e = false;
  trace.Record(p, 999999);
  EXPECT_EQ(sink.bytes(), "") << "less than a second: still buffered";
  p.e = true;
  trace.Record(p, 1000000);
  const std::string vcd = sink.bytes();
  EXPECT_NE(vcd.find("$enddefinitions $end"), std::string::npos);
  EXPECT_NE(vcd.find("#999999\n0!\n"), std::string::npos) << vcd;
  EXPECT_EQ(vcd.find("#1000000"), std::string::npos) << "the newest change stays buffered";
  trace.Flush();
  EXPECT_NE(sink.bytes().find("#1000000\n1!\n"), std::string::npos);
}

}  // namespace

// The end of the run is the waveform's last time, after its last change,
// so that a reader knows how long the last levels lasted; an end at the
// time of the last change adds nothing.
TEST(BoardTrace, EndTimeFollowsTheLastChange) {
  struct Case {
    std::uint64_t end_us;
    const char* tail;
  };
  const Case cases[] = {{5000, "#2500\n1!\n#5000\n"}, {2500, "#2500\n1!\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end_us);
    const auto waveform = std::make_shared<KeptTrace>();
    sim::BoardConfig config;
    config.trace = waveform;
    {
      sim::Board board(config);
      board.WriteRegister(kData, 0x81, 1500);
      board.WriteRegister(kControl, 0x02, 2500);  // E high
      board.EndTrace(c.end_us);
      EXPECT_TRUE(waveform->bytes().ends_with(c.tail)) << waveform->bytes();
    }
    EXPECT_TRUE(waveform->bytes().ends_with(c.tail)) << "nothing more at the board's end";
  }
}

// Without LPTSIM_TRACE_BUS=on (the default): the same file as with it but
// for the D vector, which libsigrok 0.5 (PulseView, sigrok-cli) cannot read.
TEST(BoardTrace, WithoutTheBusTheVectorIsLeftOut) {
  std::string with, without;
  for (const bool bus : {true, false}) {
    const auto waveform = std::make_shared<KeptTrace>();
    sim::BoardConfig config;
    config.trace = waveform;
    config.trace_data_bus = bus;
    {
      sim::Board board(config);
      board.WriteRegister(kData, 0x81, 1500);
      board.WriteRegister(kControl, 0x02, 2500);
      board.FlushTrace();
    }
    (bus ? with : without) = waveform->bytes();
  }
  EXPECT_EQ(without.find("$var wire 8"), std::string::npos) << without;
  EXPECT_EQ(without.find("\nb"), std::string::npos) << without;
  // Apart from the vector (and the date line), the two files are the same.
  std::string stripped;
  std::istringstream lines(with);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("$var wire 8 ", 0) == 0 || line.rfind("b", 0) == 0) continue;
    stripped += line + "\n";
  }
  const auto body = [](const std::string& vcd) { return vcd.substr(vcd.find('\n')); };
  EXPECT_EQ(body(stripped), body(without));
}
