// SPDX-License-Identifier: MIT
// The protocol decoders on captures that Icarus Verilog test benches make
// (their own header, a 1 ns timescale, wires x until set), read by
// sigrok-cli: an ordinary board's 4-bit wiring (RS, E, D4-D7) through the
// resync sequence from either mode, with and without R/W and busy-flag
// polling, decoded to what the bench sent (and to what lptcheck gives, once
// it reads the capture); and each timing rule at its data sheet figure and
// one nanosecond beyond, with exact and with sampled times.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/lptcheck/lptcheck_run.h"
#include "tests/sigrok/decoded_items.h"
#include "tests/sigrok/sigrok_run.h"
#include "tests/support/pipe_session.h"
#include "tests/support/temp_dir.h"

namespace {

using lptcheck_test::FindOnPath;
using lptcheck_test::Text;
using sigrok_test::Item;

int RunTool(const std::string& path, const std::vector<std::string>& args, std::string* output) {
  testsupport::PipeSession::Options o;
  o.args = args;
  testsupport::PipeSession p(path, o);
  p.CloseInput();
  const int status = p.WaitExit(lptcheck_test::kWait);
  *output = p.Errors() + p.Output();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A 4-bit host: a nibble is RS and D7-D4 set, E high 500 ns 100 ns later,
// then 50 us (more than the 37 us an instruction takes). R/W stays low
// (when the bench has it) except while it reads: the controller's side
// then drives D7-D4 100 ns into the pulse and lets go 20 ns after it.
const char kFourBitTasks[] = R"(
  task nib(input rs, input [3:0] n);
    begin
      RW = 0; RS = rs; {D7, D6, D5, D4} = n;
      #100 E = 1; #500 E = 0; #50000;
    end
  endtask
  task byte4(input rs, input [7:0] b);
    begin nib(rs, b[7:4]); nib(rs, b[3:0]); end
  endtask
  task rd(input rs, input [3:0] n);
    begin
      RW = 1; RS = rs; {D7, D6, D5, D4} = 4'b0000;
      #100 E = 1; #100 {D7, D6, D5, D4} = n; #400 E = 0;
      #20 {D7, D6, D5, D4} = 4'b0000; #50000;
    end
  endtask
  // A byte right after the one before, without waiting for it to execute.
  task hurried(input rs, input [7:0] b);
    begin
      RW = 0; RS = rs; {D7, D6, D5, D4} = b[7:4]; #100 E = 1; #500 E = 0; #1000;
      {D7, D6, D5, D4} = b[3:0]; #100 E = 1; #500 E = 0; #1000;
    end
  endtask
  initial begin
    E = 0; RS = 0; RW = 0; {D7, D6, D5, D4} = 0;
    $dumpfile(`DUMP); $dumpvars(1, tb);
    `SEQUENCE
    #1000 $finish;
  end
endmodule
)";

// Power-up (8-bit mode, each E fall a byte with D3-D0 read as 0), the
// library's resync to 4-bit, the usual set-up and two texts; then the resync
// once more from 4-bit mode, where 0x3 and 0x3 pair into 0x33.
const char kResyncSequence[] = R"(`define SEQUENCE \
    #1000 nib(0, 3); #4100000 nib(0, 3); #100000 nib(0, 3); nib(0, 2); \
    byte4(0, 8'h28); byte4(0, 8'h0C); byte4(0, 8'h01); #2000000 byte4(0, 8'h06); \
    byte4(1, "H"); byte4(1, "i"); byte4(0, 8'hC0); byte4(1, "4"); byte4(1, "b"); \
    nib(0, 3); nib(0, 3); nib(0, 3); nib(0, 2); byte4(0, 8'h28); byte4(1, "!");
)";

// A host that polls the busy flag after clear (busy, then done) and writes
// at once; then writes bytes while the last one still executes.
const char kPollingSequence[] = R"(`define SEQUENCE \
    #1000 nib(0, 3); #4100000 nib(0, 3); #100000 nib(0, 3); nib(0, 2); \
    byte4(0, 8'h28); byte4(0, 8'h0C); byte4(0, 8'h01); \
    rd(0, 4'h8); rd(0, 4'h0); rd(0, 4'h0); rd(0, 4'h0); \
    byte4(1, "A"); hurried(1, "B"); hurried(1, "C"); hurried(1, "D");
)";

const char kFourBitBench[] = R"(`timescale 1ns/1ns
module tb;
  reg RS, RW, E, D4, D5, D6, D7;
)";

// An 8-bit write cycle with each interval set by a define: RS set TAS
// before E rises, E high PWEH, data set TDSW before E falls, held TH after
// it, RS held TAH after it (then turned over, so that the next write
// changes it again). The levels are set before the dump starts: a wire
// that is x at first reads as 0 to sigrok, and its first level would be an
// edge.
const char kWriteCycleBench[] = R"(`timescale 1ns/1ns
module tb;
  reg RS, E, D0, D1, D2, D3, D4, D5, D6, D7;
  task w(input rs, input [7:0] b);
    begin
      RS = rs; #(`TAS) E = 1; #(`PWEH - `TDSW) {D7, D6, D5, D4, D3, D2, D1, D0} = b;
      #(`TDSW) E = 0;
      fork
        #(`TH) {D7, D6, D5, D4, D3, D2, D1, D0} = ~b;
        #(`TAH) RS = ~rs;
      join
      #50000;
    end
  endtask
  initial begin
    E = 0; RS = 1; {D7, D6, D5, D4, D3, D2, D1, D0} = 0;
    $dumpfile(`DUMP); $dumpvars(1, tb);
    #1000 w(0, 8'h38); w(0, 8'h0C); w(0, 8'h06);
    #1000 $finish;
  end
endmodule
)";

// Two DS1620 transactions (write TH 30.0 C, start conversion) with each
// interval set by a define: the first CLK edge TCC after /RST rises, CLK
// low TCL and high TCH, DQ set TDC before CLK rises, /RST falling TCCH
// after the last CLK edge, /RST low TCWH between the two.
const char kThreeWireBench[] = R"(`timescale 1ns/1ns
module tb;
  reg DQ, CLK, RST;
  integer i;
  task ds(input [31:0] bits, input integer n);
    begin
      RST = 1; #(`TCC);
      for (i = 0; i < n; i = i + 1) begin
        CLK = 0; #(`TCL - `TDC) DQ = bits[i]; #(`TDC) CLK = 1;
        if (i < n - 1) #(`TCH);
      end
      #(`TCCH) RST = 0;
    end
  endtask
  initial begin
    DQ = 1; CLK = 1; RST = 0;
    $dumpfile(`DUMP); $dumpvars(1, DQ, CLK, RST);  // not the loop counter: libsigrok reads no vector
    #1000 ds({9'd60, 8'h01}, 17); #(`TCWH) ds(8'hEE, 8);
    #1000 $finish;
  end
endmodule
)";

class DecodersOnIcarusCaptures : public ::testing::Test {
 protected:
  void SetUp() override {
    iverilog_ = FindOnPath("iverilog");
    vvp_ = FindOnPath("vvp");
    if (iverilog_.empty() || vvp_.empty()) {
      GTEST_SKIP() << "Icarus Verilog is not installed (apt-get install iverilog)";
    }
    if (sigrok_test::SigrokCli().empty()) {
      GTEST_SKIP() << "sigrok-cli is not installed (apt-get install sigrok-cli)";
    }
  }
  // Compiles and runs a bench with `defines` (NAME=VALUE); the VCD it dumped.
  std::string Simulate(const std::string& bench, const std::string& name,
                       const std::vector<std::string>& defines = {}) {
    const std::string source = dir_.File(name + ".v");
    const std::string vcd = dir_.File(name + ".vcd");
    std::ofstream(source) << bench;
    std::vector<std::string> args = {"-DDUMP=\"" + vcd + "\"", "-o", dir_.File(name + ".vvp")};
    for (const std::string& d : defines) args.push_back("-D" + d);
    args.push_back(source);
    std::string output;
    EXPECT_EQ(RunTool(iverilog_, args, &output), 0) << output;
    EXPECT_EQ(RunTool(vvp_, {"-n", dir_.File(name + ".vvp")}, &output), 0) << output;
    return vcd;
  }

  testsupport::TempDir dir_{"sigrok_icarus"};
  std::string iverilog_, vvp_;
};

// The distinct symbols the Warnings row names ("... (PWEH)"), and whether
// it has a warning without one or a rule not checked.
struct Warnings {
  std::set<std::string> symbols;
  std::vector<std::string> plain;
  bool not_checked = false;
};

Warnings WarningsOf(const std::vector<std::string>& lines) {
  static const std::regex kSymbol(
      R"re(^.* \((PWEH|tcycE|tAS|tAH|tDSW|tH|tDDR|tDHR|busy|tDC|tCDH|tCDD|tCL|tCH|tCC|tCCH|tCWH|tTC|tWR)\)$)re");
  Warnings w;
  for (const std::string& line : lines) {
    std::smatch m;
    if (line.rfind("not checked: ", 0) == 0) {
      w.not_checked = true;
    } else if (std::regex_match(line, m, kSymbol)) {
      w.symbols.insert(m[1]);
    } else {
      w.plain.push_back(line);
    }
  }
  return w;
}

// What the resync bench sent, as the controller takes it: single
// transfers until the function set 0x20, pairs after it; in 4-bit mode the
// resync's first two nibbles are one byte, 0x33, an 8-bit function set.
std::vector<Item> ResyncSequenceSent() {
  return {{'i', 0x30, ""}, {'i', 0x30, ""}, {'i', 0x30, ""}, {'i', 0x20, ""},
          {'i', 0x28, ""}, {'i', 0x0C, ""}, {'i', 0x01, ""}, {'i', 0x06, ""},
          {'t', 0, "Hi"},  {'i', 0xC0, ""}, {'t', 0, "4b"},  {'i', 0x33, ""},
          {'i', 0x30, ""}, {'i', 0x20, ""}, {'i', 0x28, ""}, {'t', 0, "!"}};
}

const char kFourBitChannels[] = "hd44780:rs=RS:e=E:d4=D4:d5=D5:d6=D6:d7=D7";

TEST_F(DecodersOnIcarusCaptures, FourBitWiringThroughTheResyncFromEitherMode) {
  const std::string vcd =
      Simulate(kResyncSequence + std::string(kFourBitBench) + kFourBitTasks, "resync");
  const auto d = sigrok_test::RunDecoder(vcd, kFourBitChannels, "hd44780=commands:texts");
  ASSERT_TRUE(d.ran) << d.errors;
  const std::vector<Item> sent = ResyncSequenceSent();
  EXPECT_EQ(sigrok_test::LcdItems(d.lines), sent) << d.errors;
  const auto w = sigrok_test::RunDecoder(vcd, kFourBitChannels, "hd44780=warnings");
  ASSERT_TRUE(w.ran) << w.errors;
  const Warnings found = WarningsOf(w.lines);
  EXPECT_TRUE(found.symbols.empty() && found.plain.empty()) << testing::PrintToString(w.lines);
  // The display after the bench: "!" over the "H" of "Hi", "4b" below: the
  // resync's change to one line and back put the address counter at 0.
  const auto shown = sigrok_test::RunDecoder(vcd, kFourBitChannels, "hd44780=displays");
  ASSERT_TRUE(shown.ran) << shown.errors;
  ASSERT_FALSE(shown.lines.empty());
  EXPECT_EQ(shown.lines.back(), "\"!i              \" | \"4b              \"");
}

// lptcheck, where it reads a 4-bit capture with the bench's names, gives
// what the bench sent too.
TEST_F(DecodersOnIcarusCaptures, LptcheckGivesTheSameOnTheFourBitCapture) {
  const std::string vcd =
      Simulate(kResyncSequence + std::string(kFourBitBench) + kFourBitTasks, "resync");
  const auto lptcheck = lptcheck_test::RunLptcheck({"--json", vcd});
  ASSERT_NE(lptcheck.status, 2) << "lptcheck refused the 4-bit capture: " << lptcheck.errors;
  std::vector<Item> checked;
  for (const auto& e : lptcheck.events) {
    const std::string kind = Text(e["event"]);
    if (kind == "instruction") {
      sigrok_test::AddItem(&checked, {'i', static_cast<int>(e["code"].number), ""});
    } else if (kind == "text" && !e["ignored"].boolean) {
      sigrok_test::AddItem(&checked, {'t', 0, Text(e["text"])});
    }
  }
  EXPECT_EQ(checked, ResyncSequenceSent());
}

TEST_F(DecodersOnIcarusCaptures, ReadsOfTheBusyFlagAndAByteWhileBusy) {
  const std::string vcd =
      Simulate(kPollingSequence + std::string(kFourBitBench) + kFourBitTasks, "polling");
  const std::string channels = std::string(kFourBitChannels) + ":rw=RW";
  const auto d = sigrok_test::RunDecoder(vcd, channels, "hd44780=commands:texts:warnings");
  ASSERT_TRUE(d.ran) << d.errors;
  std::vector<std::string> reads, busy;
  for (const std::string& line : d.lines) {
    if (line.rfind("busy flag", 0) == 0) reads.push_back(line);
    if (line.find("is still executing") != std::string::npos) busy.push_back(line);
  }
  // Read as two nibbles each: 0x80 (busy, address 0), then 0x00 (done).
  EXPECT_EQ(reads,
            (std::vector<std::string>{"busy flag 1, address 0x00", "busy flag 0, address 0x00"}));
  // A read is never taken as a write, and "A" right after the flag showed
  // the controller done is no breach, though clear runs 1.52 ms; "B" 50 us
  // after "A" is taken. The halves of "C" and "D", 1.6 us apart, come while
  // "B" still executes: the controller takes none of them, so each finds it
  // waiting for a high half again.
  const std::vector<Item> expected = {{'i', 0x30, ""}, {'i', 0x30, ""}, {'i', 0x30, ""},
                                      {'i', 0x20, ""}, {'i', 0x28, ""}, {'i', 0x0C, ""},
                                      {'i', 0x01, ""}, {'t', 0, "AB"}};
  EXPECT_EQ(sigrok_test::LcdItems(d.lines), expected) << testing::PrintToString(d.lines);
  std::vector<std::string> refused;
  for (const char* half : {"0x4 (1.6", "0x3 (3.2", "0x4 (4.8", "0x4 (6.4"}) {
    refused.push_back(std::string("data write high nibble ") + half +
                      " us after it, needs 37 us); ignored (busy)");
  }
  for (std::string& r : refused) {
    r.replace(r.find(" ("), 2, " while the last data write 0x42 is still executing (");
  }
  EXPECT_EQ(busy, refused);

  // lptcheck, where it reads the capture, gives the same reads, text and
  // breaches.
  const auto lptcheck = lptcheck_test::RunLptcheck({"--json", vcd});
  ASSERT_NE(lptcheck.status, 2) << "lptcheck refused the 4-bit capture: " << lptcheck.errors;
  std::string taken;
  for (const auto* e : lptcheck_test::Of(lptcheck, "text")) {
    if (!(*e)["ignored"].boolean) taken += Text((*e)["text"]);
  }
  EXPECT_EQ(taken, "AB");
  EXPECT_EQ(lptcheck_test::Of(lptcheck, "violation").size(), busy.size());
}

// DS1620 transactions on a 1 us timescale (a conversion's 750 ms stays
// short for sigrok-cli, which makes a sample of every unit): each bit set
// as CLK falls (where the chip drives its bits too), 2 us a half period.
// /RST rises 2 us before the first bit, so the eighth rising edge comes
// 32 us after it and /RST falls 2 us after the last rising edge.
const char kTransactionsBench[] = R"(`timescale 1us/1us
module tb;
  reg DQ, CLK, RST;
  integer i;
  task ds(input [31:0] bits, input integer n);
    begin
      RST = 1; #2;
      for (i = 0; i < n; i = i + 1) begin
        CLK = 0; DQ = bits[i]; #2 CLK = 1; #2;
      end
      RST = 0; #2;
    end
  endtask
  initial begin
    DQ = 1; CLK = 1; RST = 0;
    $dumpfile(`DUMP); $dumpvars(1, DQ, CLK, RST);
    #10 `SEQUENCE
    #10 $finish;
  end
endmodule
)";

struct TransactionsCase {
  const char* name;
  const char* sequence;
  std::vector<std::string> transactions;  // the Transactions row
  std::vector<std::string> warnings;      // the Warnings row, rules not checked left out
};

class DecodedTransactions : public DecodersOnIcarusCaptures,
                            public ::testing::WithParamInterface<TransactionsCase> {};

TEST_P(DecodedTransactions, AsTheBenchSentThem) {
  const TransactionsCase& c = GetParam();
  const std::string vcd =
      Simulate(std::string("`define SEQUENCE ") + c.sequence + "\n" + kTransactionsBench, c.name);
  const std::string decoder = "ds1620:dq=DQ:clk=CLK:rst=RST:times=exact";
  const auto d = sigrok_test::RunDecoder(vcd, decoder, "ds1620=transactions");
  ASSERT_TRUE(d.ran) << d.errors;
  EXPECT_EQ(d.lines, c.transactions);
  const auto w = sigrok_test::RunDecoder(vcd, decoder, "ds1620=warnings");
  ASSERT_TRUE(w.ran) << w.errors;
  std::vector<std::string> warnings;
  for (const std::string& line : w.lines) {
    if (line.rfind("not checked: ", 0) != 0) warnings.push_back(line);
  }
  EXPECT_EQ(warnings, c.warnings);
}

const TransactionsCase kTransactionsCases[] = {
    {"read_after_the_conversion",
     "ds(8'hEE, 8); #760000 ds({9'h1E8, 8'hAA}, 17); ds({8'h8A, 8'hAC}, 16);",
     {"start conversion (0xEE)", "read temperature (0xAA): 0x1E8 = -12.0 °C",
      "read configuration (0xAC): 0x8A (DONE 1, THF 0, TLF 0, NVB 0, CPU 1, 1SHOT 0)"},
     {}},
    {"read_before_the_conversion_ended",
     "ds(8'hEE, 8); #100000 ds({9'h032, 8'hAA}, 17);",
     {"start conversion (0xEE)", "read temperature (0xAA): 0x032 = 25.0 °C"},
     {"temperature read 100.036 ms after the conversion started, before it can have ended (up to "
      "750 ms) (tTC)"}},
    {"writes_10_ms_apart",
     "ds({9'd60, 8'h01}, 17); #10000 ds({9'd40, 8'h02}, 17);",
     {"write TH (0x01): 0x03C = 30.0 °C", "write TL (0x02): 0x028 = 20.0 °C"},
     {}},
    {"write_during_the_eeprom_write",
     "ds({9'd60, 8'h01}, 17); #5000 ds({9'd40, 8'h02}, 17);",
     {"write TH (0x01): 0x03C = 30.0 °C", "write TL (0x02): 0x028 = 20.0 °C"},
     {"EEPROM write started while one is in progress (/RST rose 5.002 ms after the last write "
      "began; it takes 10 ms) (tWR)"}},
    {"incomplete_command",
     "ds(8'h0D, 5);",
     {"incomplete command: 5 of 8 command bits (10110, first sent first)"},
     {"transaction ended after 5 of 8 command bits"}},
    {"unknown_command", "ds(8'h55, 8);", {"unknown command (0x55)"}, {"unknown command 0x55"}},
    {"write_cut_short",
     "ds({9'd60, 8'h01}, 12);",
     {"write TH (0x01): cut short after 4 of 9 data bits"},
     {"write TH (0x01) cut short after 4 of 9 data bits; nothing written"}},
};

INSTANTIATE_TEST_SUITE_P(Bench, DecodedTransactions, ::testing::ValuesIn(kTransactionsCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TimingCase {
  const char* name;
  const char* chip;  // "hd44780" or "ds1620"
  std::vector<std::string> defines;
  const char* options;     // decoder options, ":supply=..." and ":times=..."
  const char* broken;      // the symbol of the one rule broken; "" for none
  bool undecided = false;  // a rule the capture cannot decide is listed
};

class TimingRules : public DecodersOnIcarusCaptures,
                    public ::testing::WithParamInterface<TimingCase> {};

// The bench's intervals where none is close to its figure.
const std::vector<std::string> kWriteDefaults = {"TAS=100", "PWEH=500", "TDSW=300", "TH=50",
                                                 "TAH=100"};
const std::vector<std::string> kThreeWireDefaults = {"TCC=200", "TCL=500",  "TCH=500",
                                                     "TDC=100", "TCCH=100", "TCWH=1000"};

TEST_P(TimingRules, BrokenAtOneNanosecondBeyondTheFigure) {
  const TimingCase& c = GetParam();
  const bool lcd = std::string(c.chip) == "hd44780";
  // The defaults, each one the case names replaced by its figure.
  std::vector<std::string> defines;
  for (const std::string& d : lcd ? kWriteDefaults : kThreeWireDefaults) {
    const std::string name = d.substr(0, d.find('=') + 1);
    std::string chosen = d;
    for (const std::string& mine : c.defines) {
      if (mine.rfind(name, 0) == 0) chosen = mine;
    }
    defines.push_back(chosen);
  }
  const std::string vcd = Simulate(lcd ? kWriteCycleBench : kThreeWireBench, c.name, defines);
  const std::string decoder =
      std::string(lcd ? "hd44780:rs=RS:e=E:d0=D0:d1=D1:d2=D2:d3=D3:d4=D4:d5=D5:d6=D6:d7=D7"
                      : "ds1620:dq=DQ:clk=CLK:rst=RST") +
      c.options;
  const auto d = sigrok_test::RunDecoder(vcd, decoder, std::string(c.chip) + "=warnings");
  ASSERT_TRUE(d.ran) << d.errors;
  const Warnings w = WarningsOf(d.lines);
  const std::set<std::string> expected =
      *c.broken ? std::set<std::string>{c.broken} : std::set<std::string>{};
  EXPECT_EQ(w.symbols, expected) << testing::PrintToString(d.lines);
  EXPECT_TRUE(w.plain.empty()) << testing::PrintToString(d.lines);
  EXPECT_EQ(w.not_checked, c.undecided) << testing::PrintToString(d.lines);
  // The bytes themselves are decoded whatever the timing.
  const auto items = sigrok_test::RunDecoder(
      vcd, decoder, std::string(c.chip) + (lcd ? "=commands:texts" : "=transactions"));
  ASSERT_TRUE(items.ran) << items.errors;
  if (lcd) {
    EXPECT_EQ(sigrok_test::LcdItems(items.lines),
              (std::vector<Item>{{'i', 0x38, ""}, {'i', 0x0C, ""}, {'i', 0x06, ""}}));
  } else {
    EXPECT_EQ(items.lines, (std::vector<std::string>{"write TH (0x01): 0x03C = 30.0 °C",
                                                     "start conversion (0xEE)"}));
  }
}

// Exact times (a simulator's file): held at the figure, broken 1 ns short
// of it. Sampled at 1 GHz (an analyser's file): 1 ns short is still surely
// broken, the figure itself cannot be decided.
const TimingCase kTimingCases[] = {
    {"write_defaults", "hd44780", {}, ":times=exact", ""},
    {"pweh_at_figure", "hd44780", {"PWEH=450"}, ":times=exact", ""},
    {"pweh_short", "hd44780", {"PWEH=449"}, ":times=exact", "PWEH"},
    {"pweh_short_sampled", "hd44780", {"PWEH=449"}, "", "PWEH"},
    {"pweh_at_figure_sampled", "hd44780", {"PWEH=450"}, "", "", true},
    {"pweh_5v_at_figure", "hd44780", {"PWEH=230", "TDSW=80"}, ":times=exact:supply=4.5-5.5 V", ""},
    {"pweh_5v_short", "hd44780", {"PWEH=229", "TDSW=80"}, ":times=exact:supply=4.5-5.5 V", "PWEH"},
    {"tas_at_figure", "hd44780", {"TAS=60"}, ":times=exact", ""},
    {"tas_short", "hd44780", {"TAS=59"}, ":times=exact", "tAS"},
    {"tdsw_at_figure", "hd44780", {"TDSW=195"}, ":times=exact", ""},
    {"tdsw_short", "hd44780", {"TDSW=194"}, ":times=exact", "tDSW"},
    {"th_at_figure", "hd44780", {"TH=10"}, ":times=exact", ""},
    {"th_short", "hd44780", {"TH=9"}, ":times=exact", "tH"},
    {"tah_at_figure", "hd44780", {"TAH=20"}, ":times=exact", ""},
    {"tah_short", "hd44780", {"TAH=19"}, ":times=exact", "tAH"},
    {"three_wire_defaults", "ds1620", {}, ":times=exact", ""},
    {"tcl_at_figure", "ds1620", {"TCL=285"}, ":times=exact", ""},
    {"tcl_short", "ds1620", {"TCL=284"}, ":times=exact", "tCL"},
    {"tcl_short_sampled", "ds1620", {"TCL=284"}, "", "tCL"},
    {"tch_at_figure", "ds1620", {"TCH=285"}, ":times=exact", ""},
    {"tch_short", "ds1620", {"TCH=284"}, ":times=exact", "tCH"},
    {"tcc_at_figure", "ds1620", {"TCC=100"}, ":times=exact", ""},
    {"tcc_short", "ds1620", {"TCC=99"}, ":times=exact", "tCC"},
    {"tdc_at_figure", "ds1620", {"TDC=35"}, ":times=exact", ""},
    {"tdc_short", "ds1620", {"TDC=34"}, ":times=exact", "tDC"},
    {"tcch_at_figure", "ds1620", {"TCCH=40"}, ":times=exact", ""},
    {"tcch_short", "ds1620", {"TCCH=39"}, ":times=exact", "tCCH"},
    {"tcwh_at_figure", "ds1620", {"TCWH=125"}, ":times=exact", ""},
    {"tcwh_short", "ds1620", {"TCWH=124"}, ":times=exact", "tCWH"},
};

INSTANTIATE_TEST_SUITE_P(Figures, TimingRules, ::testing::ValuesIn(kTimingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An 8-bit host reading the controller twice (the busy flag and address,
// 0x05, then the data 0x41): R/W and RS set 1 us before E rises, E high
// 3 us; the controller drives its byte TDDR after the rise and lets go TDHR
// after the fall. The host's edges lie on whole microseconds, so a coarser
// analyser (the 1 ns capture downsampled) sees them at the same places.
const char kReadCycleBench[] = R"(`timescale 1ns/1ns
module tb;
  reg RS, RW, E, D0, D1, D2, D3, D4, D5, D6, D7;
  task rd(input rs, input [7:0] b);
    begin
      RW = 1; RS = rs; #1000 E = 1; #(`TDDR) {D7, D6, D5, D4, D3, D2, D1, D0} = b;
      #(3000 - `TDDR) E = 0; #(`TDHR) {D7, D6, D5, D4, D3, D2, D1, D0} = 0;
      #(3000 - `TDHR) RW = 0; #45000;
    end
  endtask
  initial begin
    E = 0; RS = 0; RW = 0; {D7, D6, D5, D4, D3, D2, D1, D0} = 0;
    $dumpfile(`DUMP); $dumpvars(1, tb);
    #1000 rd(0, 8'h05); rd(1, 8'h41);
    #1000 $finish;
  end
endmodule
)";

struct ReadCase {
  const char* name;
  int period_ns;  // the analyser's sample period: the bench's 1 ns times this
  int tddr_ns;    // the byte on the bus after E rises
  int tdhr_ns;    // the bus let go after E falls
  const char* tddr;
  const char* tdhr;           // "held", "not checked" or "broken"
  const char* measured = "";  // the time a breach states
};

class ReadTiming : public DecodersOnIcarusCaptures,
                   public ::testing::WithParamInterface<ReadCase> {};

// The rules a read is judged by at 2.7-4.5 V: tDDR a maximum of 360 ns,
// tDHR a minimum of 5 ns, and the E pulse's and RS's as on a write (tAS
// 60 ns, PWEH 450 ns, tAH 20 ns, tcycE 1 us); what each asks as each tool
// states it, and a part of lptcheck's breach text (the decoder's ends in
// the symbol).
struct ReadRule {
  const char* symbol;
  const char* decoder_asks;
  const char* lptcheck_asks;
  const char* lptcheck_breach;
};
const ReadRule kReadRules[] = {
    {"tDDR", "read data valid at most 360 ns after E rises",
     "read data valid at most 360 ns after E rises (tDDR)", " (tDDR)"},
    {"tDHR", "read data held at least 5 ns after E falls",
     "read data held at least 5 ns after E falls (tDHR)", " (tDHR)"},
    {"tAS", "RS and R/W set up at least 60 ns before E rises",
     "RS stable from 60 ns before E rises", ", set-up time is 60 ns"},
    {"PWEH", "E high at least 450 ns", "E high for at least 450 ns", ", shorter than 450 ns"},
    {"tAH", "RS and R/W held at least 20 ns after E falls", "RS stable until 20 ns after E falls",
     ", hold time is 20 ns"},
    {"tcycE", "E cycle (rise to rise) at least 1 us",
     "E cycle (rise to rise) of at least 1 us (tcycE)", " (tcycE)"},
};

// The decoder's and lptcheck's verdict on each rule, and the breaches'
// texts.
struct ReadVerdicts {
  std::vector<std::string> verdicts;
  std::vector<std::string> breaches;
};

ReadVerdicts DecoderVerdicts(const std::vector<std::string>& lines) {
  ReadVerdicts v;
  for (const ReadRule& rule : kReadRules) {
    std::string verdict = "held";
    for (const std::string& line : lines) {
      const std::string tail = std::string(" (") + rule.symbol + ")";
      if (line.size() > tail.size() &&
          line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
        verdict = "broken";
        v.breaches.push_back(line);
      } else if (line.rfind(std::string("not checked: ") + rule.decoder_asks + " (", 0) == 0 &&
                 verdict == "held") {
        verdict = "not checked";
      }
    }
    v.verdicts.push_back(verdict);
  }
  return v;
}

ReadVerdicts LptcheckVerdicts(const lptcheck_test::Lptcheck& r) {
  ReadVerdicts v;
  for (const ReadRule& rule : kReadRules) {
    std::string verdict = "held";
    for (const auto* e : lptcheck_test::Of(r, "violation")) {
      const std::string text = Text((*e)["rule"]);
      if (text.find(rule.lptcheck_breach) != std::string::npos) {
        verdict = "broken";
        v.breaches.push_back(text);
      }
    }
    for (const auto* e : lptcheck_test::Of(r, "not_checked")) {
      if (Text((*e)["rule"]) == rule.lptcheck_asks && verdict == "held") verdict = "not checked";
    }
    v.verdicts.push_back(verdict);
  }
  return v;
}

// One capture, downsampled by sigrok-cli as an analyser at that rate would
// have taken it: the decoder reads it so, lptcheck the VCD sigrok-cli writes
// of the same samples (which states its rate). An edge shown d samples
// after another lies between d - 1 and d + 1 periods after it.
TEST_P(ReadTiming, JudgedAlikeByTheDecoderAndLptcheck) {
  const ReadCase& c = GetParam();
  const std::string vcd =
      Simulate(kReadCycleBench, c.name,
               {"TDDR=" + std::to_string(c.tddr_ns), "TDHR=" + std::to_string(c.tdhr_ns)});
  const std::string input = "vcd:downsample=" + std::to_string(c.period_ns);
  const auto d = sigrok_test::RunDecoder(
      vcd, "hd44780:rs=RS:e=E:rw=RW:d0=D0:d1=D1:d2=D2:d3=D3:d4=D4:d5=D5:d6=D6:d7=D7",
      "hd44780=commands:warnings", input);
  ASSERT_TRUE(d.ran) << d.errors;
  const std::string sampled = dir_.File(std::string(c.name) + "_sampled.vcd");
  std::string output;
  ASSERT_EQ(RunTool(sigrok_test::SigrokCli(), {"-I", input, "-i", vcd, "-O", "vcd", "-o", sampled},
                    &output),
            0)
      << output;
  const auto lptcheck = lptcheck_test::RunLptcheck({"--json", sampled});
  ASSERT_NE(lptcheck.status, 2) << lptcheck.errors;

  // Both reads are seen at every rate: the rules below were judged on them.
  std::vector<std::string> reads;
  for (const std::string& line : d.lines) {
    if (line.rfind("busy flag", 0) == 0 || line.rfind("data read", 0) == 0) reads.push_back(line);
  }
  EXPECT_EQ(reads, (std::vector<std::string>{"busy flag 0, address 0x05",
                                             "data read 0x41 from DDRAM 0x00"}))
      << testing::PrintToString(d.lines);
  std::vector<int> read_codes;
  for (const auto* e : lptcheck_test::Of(lptcheck, "read")) {
    read_codes.push_back(static_cast<int>((*e)["code"].number));
  }
  EXPECT_EQ(read_codes, (std::vector<int>{0x05, 0x41}));

  // The host's edges lie whole microseconds apart: R/W and RS 1 us before
  // E rises, E high 3 us, RS and R/W held 3 us and more after it falls,
  // 51 us rise to rise. Shown within a period either way, only the set-up
  // can come out short of its figure (60 ns), where the period is above
  // 940 ns.
  const char* tas = 1000 - c.period_ns >= 60 ? "held" : "not checked";
  const std::vector<std::string> expected = {c.tddr, c.tdhr, tas, "held", "held", "held"};
  const ReadVerdicts decoder = DecoderVerdicts(d.lines);
  const ReadVerdicts checked = LptcheckVerdicts(lptcheck);
  EXPECT_EQ(decoder.verdicts, expected) << testing::PrintToString(d.lines);
  EXPECT_EQ(checked.verdicts, expected) << testing::PrintToString(lptcheck.lines);
  // A breach on each of the two reads, stating the time the bench made.
  for (const auto* breaches : {&decoder.breaches, &checked.breaches}) {
    EXPECT_EQ(breaches->size(), *c.measured ? 2u : 0u) << testing::PrintToString(*breaches);
    for (const std::string& b : *breaches) {
      EXPECT_NE(b.find(std::string(" ") + c.measured + " after E "), std::string::npos) << b;
    }
  }
}

const ReadCase kReadCases[] = {
    // The byte in the sample E rose in: valid within one period of the
    // rise. 1 us is longer than 360 ns: the capture cannot tell.
    {"data_in_the_rise_sample_at_1us", 1000, 100, 2000, "not checked", "held"},
    // 250 ns is within 360 ns: held.
    {"data_in_the_rise_sample_at_250ns", 250, 100, 2000, "held", "held"},
    // One sample after the rise: up to 500 ns.
    {"data_a_sample_after_the_rise_at_250ns", 250, 300, 2000, "not checked", "held"},
    // Five samples of 100 ns: at least 400 ns.
    {"data_late_at_100ns", 100, 500, 2000, "broken", "held", "500 ns"},
    // The bus let go in the sample E fell in: held up to 1 us, maybe 0.
    {"let_go_in_the_fall_sample_at_1us", 1000, 100, 20, "not checked", "not checked"},
    // Let go as E falls, at 1 ns: at most 1 ns, short of 5 ns.
    {"let_go_with_the_fall_at_1ns", 1, 100, 0, "held", "broken", "0 ns"},
};

INSTANTIATE_TEST_SUITE_P(Bench, ReadTiming, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
