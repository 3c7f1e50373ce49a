// SPDX-License-Identifier: MIT
// Captures that lptcheck's own writer did not make: a Verilog test bench
// drives an LCD write sequence and DS1620 transactions onto the pins and
// Icarus Verilog dumps them (its own header, nested scopes, x starts, a
// bus declared [0:7], a real, 1 fs units); the same kind of bench with
// one-bit wires rewritten by sigrok-cli (its scope, its rate comment). What
// lptcheck decodes is compared with what the bench drove.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/lptcheck/lptcheck_run.h"
#include "tests/support/pipe_session.h"
#include "tests/support/temp_dir.h"

namespace {

using lptcheck_test::Of;
using lptcheck_test::Text;

// Runs a tool to its end in `dir`; its exit status (-1 when it did not exit).
int RunTool(const std::string& path, const std::vector<std::string>& args, std::string* errors) {
  testsupport::PipeSession::Options o;
  o.args = args;
  testsupport::PipeSession p(path, o);
  p.CloseInput();
  const int status = p.WaitExit(lptcheck_test::kWait);
  *errors = p.Errors() + p.Output();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The bench's tasks: an LCD write (RS and data, E high 500 ns 100 ns later)
// and a DS1620 transaction of `n` bits, least significant first, each set
// while CLK is low and held 500 ns past its rise. Wires are set at #1, as
// benches do, so they are x from #0 to #1.
const char kTasks[] = R"(
  integer i;
  task lcd(input rs, input [7:0] b);
    begin
      RS_DQ = rs; put(b);
      #100 E = 1; #500 E = 0; #50000;
    end
  endtask
  task ds1620(input [31:0] bits, input integer n);
    begin
      RST = 1; #1000;
      for (i = 0; i < n; i = i + 1) begin
        CLK = 0; RS_DQ = bits[i]; #1000 CLK = 1; #1000;
      end
      #500 RST = 0; RS_DQ = 1; #5000;
    end
  endtask
  initial begin
    $dumpfile(`DUMP); $dumpvars(`VARS);
    #1 E = 0; RS_DQ = 0; RST = 0; CLK = 1; put(0);
    #1000 lcd(0, 8'h38); lcd(0, 8'h0C); lcd(0, 8'h01); #2000000;
    lcd(1, "H"); lcd(1, "i");
    ds1620({9'd60, 8'h01}, 17);      // write TH 30.0 C
    `READS
    #1000 $finish;
  end
endmodule
)";

// A conversion started and its temperature read 800 ms later (23.5 C).
const char kConversionAndRead[] =
    "`define READS #10000000 ds1620(8'hEE, 8); #800000000 ds1620({9'h02F, 8'hAA}, 17);\n";
// TH read back: sigrok-cli turns every timescale unit into a sample, so its
// copy stays short.
const char kReadTh[] = "`define READS #10000000 ds1620({9'd60, 8'hA1}, 17);\n";

// The board's bus declared [0:7] in the bench and [7:0] in the board
// module it is wired to: two vectors, bit-reversed, the same short name.
const char kIcarusBench[] = R"(`timescale 1ns/1fs
module board(input E, input RS_DQ, input RST, input CLK, input [7:0] D);
endmodule
module tb;
  reg E, RS_DQ, RST, CLK;
  reg [0:7] D;
  real vref = 1.5;
  board board(.E(E), .RS_DQ(RS_DQ), .RST(RST), .CLK(CLK), .D(D));
  task put(input [7:0] b); for (i = 0; i < 8; i = i + 1) D[i] = b[i]; endtask
)";

// One-bit wires only: sigrok-cli reads no vector.
const char kOneBitBench[] = R"(`timescale 1ns/1ns
module tb;
  reg E, RS_DQ, RST, CLK, D0, D1, D2, D3, D4, D5, D6, D7;
  task put(input [7:0] b); {D7, D6, D5, D4, D3, D2, D1, D0} = b; endtask
)";

class LptcheckIndependent : public ::testing::Test {
 protected:
  void SetUp() override {
    iverilog_ = lptcheck_test::FindOnPath("iverilog");
    vvp_ = lptcheck_test::FindOnPath("vvp");
    if (iverilog_.empty() || vvp_.empty()) {
      GTEST_SKIP() << "Icarus Verilog is not installed (apt-get install iverilog)";
    }
  }
  // Compiles and runs a bench dumping `vars`; the VCD it dumped.
  std::string Simulate(const std::string& bench, const std::string& name, const std::string& vars) {
    const std::string source = dir_.File(name + ".v");
    const std::string vcd = dir_.File(name + ".vcd");
    std::ofstream(source) << bench;
    std::string errors;
    EXPECT_EQ(RunTool(iverilog_,
                      {"-DDUMP=\"" + vcd + "\"", "-DVARS=" + vars, "-o", dir_.File(name + ".vvp"),
                       source},
                      &errors),
              0)
        << errors;
    EXPECT_EQ(RunTool(vvp_, {"-n", dir_.File(name + ".vvp")}, &errors), 0) << errors;
    return vcd;
  }
  // What the bench drove, decoded: its transactions after the LCD's.
  static void ExpectTheBenchsValues(const lptcheck_test::Lptcheck& r,
                                    const std::vector<std::string>& expected) {
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(Of(r, "violation").empty()) << r.lines.front();
    std::vector<int> codes;
    for (const auto* e : Of(r, "instruction"))
      codes.push_back(static_cast<int>((*e)["code"].number));
    EXPECT_EQ(codes, (std::vector<int>{0x38, 0x0C, 0x01}));
    const auto texts = Of(r, "text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(Text((*texts[0])["text"]), "Hi");
    std::vector<std::string> transactions;
    for (const auto* e : Of(r, "transaction")) {
      transactions.push_back(Text((*e)["name"]) + " " +
                             std::to_string(static_cast<int>((*e)["value"].number)));
    }
    EXPECT_EQ(transactions, expected);
  }

  testsupport::TempDir dir_{"lptcheck_independent"};
  std::string iverilog_, vvp_;
};

TEST_F(LptcheckIndependent, IcarusVerilogDump) {
  const std::string vcd =
      Simulate(kConversionAndRead + std::string(kIcarusBench) + kTasks, "icarus", "0,tb");
  // Two D vectors: lptcheck names both and asks for a choice.
  const auto ambiguous = lptcheck_test::RunLptcheck({vcd});
  EXPECT_EQ(ambiguous.status, 2);
  EXPECT_EQ(ambiguous.errors, "lptcheck: " + vcd +
                                  ": D0 is ambiguous: tb.D[0], tb.board.D[0]; choose one with "
                                  "--map D=SCOPE.NAME\n");
  ExpectTheBenchsValues(lptcheck_test::RunLptcheck({"--json", "--map", "D=tb.D", vcd}),
                        {"write TH 60", "start conversion 0", "read temperature 47"});
}

TEST_F(LptcheckIndependent, SigrokCliCopyOfABench) {
  const std::string sigrok = lptcheck_test::FindOnPath("sigrok-cli");
  if (sigrok.empty()) GTEST_SKIP() << "sigrok-cli is not installed (apt-get install sigrok-cli)";
  // sigrok-cli starts every wire at 0 where the bench had x until #1: the
  // bench sets its wires at #0 here, as an analyser would see them.
  std::string bench = kReadTh + std::string(kOneBitBench) + kTasks;
  bench.replace(bench.find("#1 E = 0"), 8, "E = 0");
  // The wires alone: the bench's loop counter and task arguments are vectors.
  const std::string original =
      Simulate(bench, "onebit", "1,E,RS_DQ,RST,CLK,D0,D1,D2,D3,D4,D5,D6,D7");
  const std::string copy = dir_.File("sigrok.vcd");
  std::string errors;
  ASSERT_EQ(RunTool(sigrok, {"-I", "vcd", "-i", original, "-O", "vcd", "-o", copy}, &errors), 0)
      << errors;
  ExpectTheBenchsValues(lptcheck_test::RunLptcheck({"--json", copy}),
                        {"write TH 60", "read TH 60"});
}

}  // namespace
