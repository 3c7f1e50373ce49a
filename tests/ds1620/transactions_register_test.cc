// SPDX-License-Identifier: MIT
// The three transaction shapes at register level: one /RST-high period each,
// their bits and fixed waits, and the wait a command-and-write transaction
// makes so that it never starts inside the EEPROM write of the one before.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ds1620/ds1620.h"
#include "host/clock.h"
#include "port/lpt.h"
#include "tests/ds1620/register_fixture.h"
#include "tests/support/param_name.h"

namespace {

using ds1620test::Wire;

class Transactions : public ds1620test::Ds1620Registers {
 protected:
  void SetUp() override {
    Ds1620Registers::SetUp();
    // A command-and-write transaction remembers when the last one ended.
    // Every case starts 20 ms after one, so that no EEPROM wait is pending
    // whatever an earlier case in this process left behind.
    DS1620CommandWrite(kDs1620WriteTL, 0);
    host::AdvanceVirtualClock(20000);
    Start();
  }
  // Every case starts from the idle lines.
  void Start(std::vector<bool> dq = {}) { Ds1620Registers::Start(0x03, std::move(dq)); }
};

// Each shape on the wire: periods of /RST high as (bits, samples), and the
// fixed waits in all.
struct ShapeCase {
  const char* name;
  std::function<void()> run;
  std::vector<std::string> bits;  // per transaction
  std::vector<int> samples;       // per transaction
  std::uint64_t total_ms;
};
void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << c.name;
}

class TransactionShape : public Transactions, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(TransactionShape, IsWholeTransactionsWithTheFixedWaits) {
  const ShapeCase& c = GetParam();
  c.run();
  EXPECT_EQ(ElapsedUs(), c.total_ms * 1000);
  const Wire w = Decode();
  EXPECT_TRUE(w.faults.empty()) << ::testing::PrintToString(w.faults);
  ASSERT_EQ(w.transactions.size(), c.bits.size());
  for (std::size_t i = 0; i < w.transactions.size(); ++i) {
    EXPECT_EQ(w.transactions[i].bits, c.bits[i]) << "transaction " << i;
    EXPECT_EQ(w.transactions[i].samples, c.samples[i]) << "transaction " << i;
    EXPECT_TRUE(w.transactions[i].closed) << "transaction " << i;
  }
  EXPECT_FALSE((w.control_after & 0x04) != 0) << "/RST low between transactions";
  EXPECT_TRUE((w.control_after & 0x08) == 0) << "CLK high between transactions";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TransactionShape,
    ::testing::Values(
        ShapeCase{
            "command only", [] { DS1620CommandOnly(kDs1620StartConvert); }, {"01110111"}, {0}, 17},
        ShapeCase{"command and write",
                  [] { DS1620CommandWrite(kDs1620WriteTH, 50); },
                  {"10000000010011000"},
                  {0},
                  40},
        ShapeCase{"command and read",
                  [] { DS1620CommandRead(kDs1620ReadTL); },
                  {"01000101rrrrrrrrr"},
                  {9},
                  37},
        ShapeCase{"config", [] { DS1620Config(0x00); }, {"00110000000000000"}, {0}, 50},
        ShapeCase{"monitoring pass",
                  [] {
                    DS1620CommandRead(kDs1620ReadTemperature);
                    DS1620CommandRead(kDs1620ReadTH);
                    DS1620CommandRead(kDs1620ReadTL);
                  },
                  {"01010101rrrrrrrrr", "10000101rrrrrrrrr", "01000101rrrrrrrrr"},
                  {9, 9, 9},
                  111},
        // Start-up of the thermostat: a command-only transaction leaves /RST
        // low, so the next one opens with a rising edge of its own.
        ShapeCase{"config, start, read",
                  [] {
                    DS1620Config(0x00);
                    DS1620CommandOnly(kDs1620StartConvert);
                    DS1620CommandRead(kDs1620ReadTemperature);
                  },
                  {"00110000000000000", "01110111", "01010101rrrrrrrrr"},
                  {0, 0, 9},
                  104}),
    [](const auto& info) { return testsupport::ParamName(info.param.name); });

TEST_F(Transactions, CommandOnlyEndsRightAfterTheCommand) {
  DS1620CommandOnly(kDs1620StartConvert);
  const Wire w = Decode();
  ASSERT_EQ(w.transactions.size(), 1u);
  EXPECT_EQ(w.transactions[0].fall_us, t0_ + 17000) << "/RST falls with no wait before it";
  EXPECT_EQ(ElapsedUs(), 17000u) << "and no wait after it";
}

TEST_F(Transactions, CommandReadReturnsTheNineBits) {
  Start({false, true, false, false, true, true, false, false, false});  // 0x032, +25 C
  EXPECT_EQ(DS1620CommandRead(kDs1620ReadTemperature), 0x032u);
  EXPECT_EQ(status_reads(), 9u);
}

// The EEPROM guard. The chip programs TH or TL for up to 10 ms after the
// write transaction ends (/RST falls), and must not be asked for another
// write in that time.

std::uint64_t RiseOfWrite(const Wire& w, std::size_t n) {
  return w.transactions.at(n).rise_us;
}

TEST_F(Transactions, SecondWriteStartsTenMsAfterTheFirstEnded) {
  DS1620CommandWrite(kDs1620WriteTH, 60);
  DS1620CommandWrite(kDs1620WriteTL, 40);
  const Wire w = Decode();
  EXPECT_TRUE(w.faults.empty()) << ::testing::PrintToString(w.faults);
  ASSERT_EQ(w.transactions.size(), 2u);
  EXPECT_EQ(w.transactions[0].fall_us, t0_ + 35000);
  // 5 ms of DS1620WriteData, then the 5 ms left.
  EXPECT_EQ(RiseOfWrite(w, 1), w.transactions[0].fall_us + 10000);
  EXPECT_EQ(w.transactions[1].bits, "01000000000101000");
  EXPECT_EQ(ElapsedUs(), 85000u);
}

TEST_F(Transactions, GuardWaitsOnlyWhatIsLeftRoundedUpToWholeMs) {
  DS1620CommandWrite(kDs1620WriteTH, 60);
  const std::uint64_t first_end = host::NowMicros() - 5000;
  host::AdvanceVirtualClock(2500);  // 7.5 ms after the /RST fall
  DS1620CommandWrite(kDs1620WriteTL, 40);
  const Wire w = Decode();
  ASSERT_EQ(w.transactions.size(), 2u);
  ASSERT_EQ(w.transactions[0].fall_us, first_end);
  EXPECT_GE(RiseOfWrite(w, 1), first_end + 10000);
  EXPECT_LT(RiseOfWrite(w, 1), first_end + 11000);
}

TEST_F(Transactions, WriteAfterAPauseWaitsNothingExtra) {
  DS1620CommandWrite(kDs1620WriteTH, 60);
  host::AdvanceVirtualClock(1000000);
  const std::uint64_t call = host::NowMicros();
  DS1620CommandWrite(kDs1620WriteTL, 40);
  const Wire w = Decode();
  ASSERT_EQ(w.transactions.size(), 2u);
  EXPECT_EQ(RiseOfWrite(w, 1), call);
  EXPECT_EQ(host::NowMicros() - call, 40000u);
}

TEST_F(Transactions, ReadsRightAfterAWriteAreNotHeldBack) {
  DS1620CommandWrite(kDs1620WriteTH, 60);
  const std::uint64_t call = host::NowMicros();
  DS1620CommandRead(kDs1620ReadTemperature);
  DS1620CommandOnly(kDs1620StartConvert);
  const Wire w = Decode();
  ASSERT_EQ(w.transactions.size(), 3u);
  EXPECT_EQ(w.transactions[1].rise_us, call);
  EXPECT_EQ(host::NowMicros() - call, 37000u + 17000u);
}

TEST_F(Transactions, WriteAfterAMonitoringPassIsNotHeldBack) {
  DS1620CommandWrite(kDs1620WriteTH, 60);
  DS1620CommandRead(kDs1620ReadTemperature);
  const std::uint64_t call = host::NowMicros();
  DS1620CommandWrite(kDs1620WriteTL, 40);
  const Wire w = Decode();
  ASSERT_EQ(w.transactions.size(), 3u);
  EXPECT_EQ(w.transactions[2].rise_us, call) << "42 ms since the last write ended";
}

}  // namespace
