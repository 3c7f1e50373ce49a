// SPDX-License-Identifier: MIT
// Captures of ordinary HD44780 boards made by other tools: an Icarus
// Verilog bench that drives a 4-bit wiring as Arduino's LiquidCrystal does
// (its own lower-case names, R/W, a busy flag read), the same dump piped
// through sigrok-cli as a 1 MHz analyser capture, and a GHDL bench whose
// std_logic signals start at U, in femtoseconds. What lptcheck decodes is
// compared with what the bench drove.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/lptcheck/lptcheck_run.h"
#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"

namespace {

using lptcheck_test::FindOnPath;
using lptcheck_test::Of;
using lptcheck_test::Text;

struct ToolRun {
  int status = -1;
  std::string output, errors;
};

ToolRun RunTool(const std::string& path, const std::vector<std::string>& args) {
  testsupport::PipeSession::Options o;
  o.args = args;
  testsupport::PipeSession p(path, o);
  p.CloseInput();
  const int status = p.WaitExit(lptcheck_test::kWait);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, p.Output(), p.Errors()};
}

// LiquidCrystal's begin() and a few prints, in microseconds: E high 1 us,
// 100 us after each nibble, 2 ms after clear; the resync 0x3 0x3 0x3 0x2
// as single nibbles; a busy flag read (not busy, address 0x05) as two
// nibbles with R/W high, the bench driving what the controller would.
const char kArduinoBench[] = R"(`timescale 1us/1ps
module tb;
  reg en, rs, rw, d4, d5, d6, d7;
  task nib(input r, input [3:0] n, input integer wait_us);
    begin
      rs = r; rw = 0; {d7, d6, d5, d4} = n;
      #1 en = 1; #1 en = 0; #(wait_us);
    end
  endtask
  task byte(input r, input [7:0] b);
    begin
      nib(r, b[7:4], 100); nib(r, b[3:0], (!r && b < 3) ? 2000 : 100);
    end
  endtask
  task rd(input [3:0] n);
    begin
      rs = 0; rw = 1; #1 en = 1; {d7, d6, d5, d4} = n; #1 en = 0; #1 {d7, d6, d5, d4} = 0; #10;
    end
  endtask
  initial begin
    $dumpfile(`DUMP); $dumpvars(1, tb);
    #1 en = 0; rs = 0; rw = 0; {d7, d6, d5, d4} = 0;
    #50000;
    nib(0, 3, 4500); nib(0, 3, 4500); nib(0, 3, 150); nib(0, 2, 100);
    byte(0, 8'h28); byte(0, 8'h0C); byte(0, 8'h01); byte(0, 8'h06);
    byte(1, "H"); byte(1, "e"); byte(1, "l"); byte(1, "l"); byte(1, "o");
    rd(4'h0); rd(4'h5);
    byte(0, 8'hC0);
    byte(1, "4"); byte(1, "-"); byte(1, "b"); byte(1, "i"); byte(1, "t");
    #1 $finish;
  end
endmodule
)";

// The same kind of writes from VHDL: every signal U until the bench drives
// it, weak L and H, the bus Z between writes and X at the end.
const char kGhdlBench[] = R"(library ieee;
use ieee.std_logic_1164.all;
entity tb is end entity;
architecture bench of tb is
  signal e, rs : std_logic;
  signal d : std_logic_vector(7 downto 0);
begin
  process
    procedure put(constant r : std_logic; constant b : std_logic_vector(7 downto 0)) is
    begin
      rs <= r; d <= b; wait for 100 ns;
      e <= '1'; wait for 500 ns; e <= '0'; wait for 50 us;
    end procedure;
  begin
    wait for 1 us;
    e <= 'L'; rs <= '0'; d <= "ZZZZZZZZ";
    wait for 1 us;
    put('0', x"38"); put('0', x"0C"); put('0', x"01"); wait for 2 ms;
    put('H', x"48"); put('1', x"69");
    d <= "XXXXXXXX"; wait for 1 us;
    wait;
  end process;
end architecture;
)";

// Pulses at a figure and one unit beyond it, as a simulator writes them in
// femtoseconds: an E pulse of exactly 450 ns and one a unit shorter, the
// data held exactly 10 ns after E falls and then a unit less. `UNIT` is
// the bench's time precision (1, 10 or 100 fs) and `SHORT` 450 ns and 10 ns
// less one unit of it.
const char kIcarusUnitBench[] = R"(
module tb;
  reg E, RS;
  reg [7:0] D;
  initial begin
    $dumpfile(`DUMP); $dumpvars(1, tb);
    E = 0; RS = 0; D = 8'h38;
    #1000 E = 1; #450 E = 0; #10 D = 8'h0C;
    #50000 E = 1; #(`SHORT_E) E = 0; #(`SHORT_H) D = 8'h06;
    #50000 E = 1; #450 E = 0; #100;
    $finish;
  end
endmodule
)";

const char kGhdlUnitBench[] = R"(library ieee;
use ieee.std_logic_1164.all;
entity tb is end entity;
architecture bench of tb is
  signal e, rs : std_logic := '0';
  signal d : std_logic_vector(7 downto 0) := x"38";
begin
  process
  begin
    wait for 1 us;
    e <= '1'; wait for 450 ns; e <= '0'; wait for 10 ns; d <= x"0C";
    wait for 50 us;
    e <= '1'; wait for 449999999 fs; e <= '0'; wait for 9999999 fs; d <= x"06";
    wait for 50 us;
    e <= '1'; wait for 450 ns; e <= '0';
    wait;
  end process;
end architecture;
)";

class LptcheckOtherTools : public ::testing::Test {
 protected:
  testsupport::TempDir dir_{"lptcheck_other_tools"};
};

std::vector<int> Codes(const lptcheck_test::Lptcheck& r) {
  std::vector<int> out;
  for (const auto* e : Of(r, "instruction")) out.push_back(static_cast<int>((*e)["code"].number));
  return out;
}

TEST_F(LptcheckOtherTools, IcarusFourBitBenchAndItsSigrokCopy) {
  const std::string iverilog = FindOnPath("iverilog");
  const std::string vvp = FindOnPath("vvp");
  if (iverilog.empty() || vvp.empty()) {
    GTEST_SKIP() << "Icarus Verilog is not installed (apt-get install iverilog)";
  }
  // Dumped in picoseconds, and in microseconds for sigrok-cli, which makes
  // every unit of the timescale a sample (a 1 MHz analyser's capture).
  auto simulate = [&](const std::string& name, const std::string& precision) {
    std::string bench = kArduinoBench;
    bench.replace(bench.find("1us/1ps"), 7, "1us/" + precision);
    const std::string vcd = dir_.File(name + ".vcd");
    std::ofstream(dir_.File(name + ".v")) << bench;
    ToolRun r = RunTool(iverilog, {"-DDUMP=\"" + vcd + "\"", "-o", dir_.File(name + ".vvp"),
                                   dir_.File(name + ".v")});
    EXPECT_EQ(r.status, 0) << r.errors;
    r = RunTool(vvp, {"-n", dir_.File(name + ".vvp")});
    EXPECT_EQ(r.status, 0) << r.errors;
    return vcd;
  };
  const std::string vcd = simulate("arduino", "1ps");
  const auto decoded = lptcheck_test::RunLptcheck({"--json", vcd});
  EXPECT_EQ(decoded.status, 0) << decoded.errors;
  EXPECT_TRUE(Of(decoded, "violation").empty());
  EXPECT_EQ(Codes(decoded),
            (std::vector<int>{0x30, 0x30, 0x30, 0x20, 0x28, 0x0C, 0x01, 0x06, 0xC0}));
  std::vector<std::string> texts;
  for (const auto* e : Of(decoded, "text")) texts.push_back(Text((*e)["text"]));
  EXPECT_EQ(texts, (std::vector<std::string>{"Hello", "4-bit"}));
  const auto reads = Of(decoded, "read");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ((*reads[0])["code"].number, 0x05);
  EXPECT_EQ(Text((*reads[0])["fields"]), "not busy, address 0x05");
  const auto summary = Of(decoded, "summary");
  ASSERT_EQ(summary.size(), 1u);
  ASSERT_EQ((*summary[0])["lcd"].items.size(), 2u);
  EXPECT_EQ(Text((*summary[0])["lcd"].items[0]), "Hello           ");
  EXPECT_EQ(Text((*summary[0])["lcd"].items[1]), "4-bit           ");

  // Piped from sigrok-cli: a 1 MHz capture with the bench's own names.
  const std::string sigrok = FindOnPath("sigrok-cli");
  if (sigrok.empty()) GTEST_SKIP() << "sigrok-cli is not installed (apt-get install sigrok-cli)";
  const ToolRun r = RunTool(
      "/bin/sh", {"-c", "\"$1\" -I vcd -i \"$2\" -O vcd | \"$0\" -",
                  testsupport::BinaryPath("lptcheck"), sigrok, simulate("analyser", "1us")});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.output.find("text \"Hello\" at 0x00\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("read busy flag: not busy, address 0x05 (0x05)\n"), std::string::npos);
  EXPECT_NE(r.output.find("sampled every 1 us\nLCD line 1: \"Hello           \"\n"
                          "LCD line 2: \"4-bit           \"\n"),
            std::string::npos)
      << r.output;
}

TEST_F(LptcheckOtherTools, GhdlBenchStartingAtU) {
  const std::string ghdl = FindOnPath("ghdl");
  if (ghdl.empty()) GTEST_SKIP() << "GHDL is not installed (apt-get install ghdl)";
  std::ofstream(dir_.File("tb.vhd")) << kGhdlBench;
  const std::string work = "--workdir=" + dir_.path();
  ToolRun r = RunTool(ghdl, {"-a", work, dir_.File("tb.vhd")});
  ASSERT_EQ(r.status, 0) << r.errors;
  r = RunTool("/bin/sh", {"-c",
                          "cd \"$1\" && \"$0\" -e \"$2\" tb && \"$0\" -r \"$2\" tb "
                          "--vcd=tb.vcd --stop-time=3ms",
                          ghdl, dir_.path(), work});
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string vcd = dir_.File("tb.vcd");
  ASSERT_NE(testsupport::ReadFile(vcd).find("\nU!\n"), std::string::npos) << "starts at U";
  const auto decoded = lptcheck_test::RunLptcheck({"--json", vcd});
  EXPECT_EQ(decoded.status, 0) << decoded.errors;
  EXPECT_TRUE(Of(decoded, "violation").empty());
  EXPECT_EQ(Codes(decoded), (std::vector<int>{0x38, 0x0C, 0x01}));
  const auto texts = Of(decoded, "text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Text((*texts[0])["text"]), "Hi");
}

}  // namespace

namespace {

// What the femtosecond benches must give: the pulse and the hold at their
// figures held, the ones a unit short broken, measured to the unit.
void ExpectOneUnitShortBroken(const lptcheck_test::Lptcheck& r, const std::string& short_e,
                              const std::string& short_h) {
  EXPECT_EQ(r.status, 1) << r.errors;
  std::vector<std::string> violations;
  for (const auto* e : Of(r, "violation")) violations.push_back(Text((*e)["rule"]));
  EXPECT_EQ(violations, (std::vector<std::string>{
                            "E pulse of " + short_e + ", shorter than 450 ns",
                            "data changed " + short_h + " after E fell, hold time is 10 ns"}));
  EXPECT_EQ(Codes(r), (std::vector<int>{0x38, 0x0C, 0x06}));
}

TEST_F(LptcheckOtherTools, IcarusFemtosecondBenchesToTheLastUnit) {
  const std::string iverilog = FindOnPath("iverilog");
  const std::string vvp = FindOnPath("vvp");
  if (iverilog.empty() || vvp.empty()) {
    GTEST_SKIP() << "Icarus Verilog is not installed (apt-get install iverilog)";
  }
  const struct {
    const char* precision;
    const char* short_e;  // 450 ns less one unit, in ns
    const char* short_h;  // 10 ns less one unit
  } kUnits[] = {{"1fs", "449.999999", "9.999999"},
                {"10fs", "449.99999", "9.99999"},
                {"100fs", "449.9999", "9.9999"}};
  for (const auto& u : kUnits) {
    SCOPED_TRACE(u.precision);
    const std::string name = std::string("fs") + u.precision;
    const std::string vcd = dir_.File(name + ".vcd");
    std::ofstream(dir_.File(name + ".v")) << "`timescale 1ns/" << u.precision << "\n"
                                          << kIcarusUnitBench;
    ToolRun r = RunTool(iverilog, {"-DDUMP=\"" + vcd + "\"", std::string("-DSHORT_E=") + u.short_e,
                                   std::string("-DSHORT_H=") + u.short_h, "-o",
                                   dir_.File(name + ".vvp"), dir_.File(name + ".v")});
    ASSERT_EQ(r.status, 0) << r.errors;
    r = RunTool(vvp, {"-n", dir_.File(name + ".vvp")});
    ASSERT_EQ(r.status, 0) << r.errors;
    ExpectOneUnitShortBroken(lptcheck_test::RunLptcheck({"--json", vcd}),
                             std::string(u.short_e) + " ns", std::string(u.short_h) + " ns");
  }
}

TEST_F(LptcheckOtherTools, GhdlFemtosecondBenchToTheLastUnit) {
  const std::string ghdl = FindOnPath("ghdl");
  if (ghdl.empty()) GTEST_SKIP() << "GHDL is not installed (apt-get install ghdl)";
  std::ofstream(dir_.File("units.vhd")) << kGhdlUnitBench;
  const std::string work = "--workdir=" + dir_.path();
  ToolRun r = RunTool(ghdl, {"-a", work, dir_.File("units.vhd")});
  ASSERT_EQ(r.status, 0) << r.errors;
  r = RunTool("/bin/sh", {"-c",
                          "cd \"$1\" && \"$0\" -e \"$2\" tb && \"$0\" -r \"$2\" tb "
                          "--vcd=units.vcd --stop-time=200us",
                          ghdl, dir_.path(), work});
  ASSERT_EQ(r.status, 0) << r.errors;
  const auto decoded = lptcheck_test::RunLptcheck({"--json", dir_.File("units.vcd")});
  ExpectOneUnitShortBroken(decoded, "449.999999 ns", "9.999999 ns");
  // Times in femtoseconds, exactly: the second E fall at 51.909999999 us.
  bool found = false;
  for (const auto* e : Of(decoded, "instruction")) {
    if ((*e)["code"].number == 0x0C) {
      found = true;
      EXPECT_EQ((*e)["t_fs"].number, 51909999999.0);
      EXPECT_EQ((*e)["t_ps"].number, 51909999.0);
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
