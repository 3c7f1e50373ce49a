// SPDX-License-Identifier: MIT
// The four DS1620 transfer operations and the six line functions at register
// level: the exact control-register writes and status reads with their times
// on the virtual clock, the bits the chip would take on its rising CLK edges,
// and the line levels each operation leaves behind.
#include <gtest/gtest.h>

#include <cstdint>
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

// Control register bits as the pins read: /RST bit 2 plain, CLK bit 3 and the
// DQ drive bit 1 inverted by the port.
bool RstHigh(std::uint8_t c) {
  return (c & 0x04) != 0;
}
bool ClkHigh(std::uint8_t c) {
  return (c & 0x08) == 0;
}
bool DqHigh(std::uint8_t c) {
  return (c & 0x02) == 0;
}

using ds1620test::Ds1620Registers;

// The exact sequences, from the idle lines PortInit leaves (0x03: E low, DQ
// low, /RST low, CLK high) or from where the previous operation left them.

TEST_F(Ds1620Registers, WriteCommandSequence) {
  Start(0x03);
  DS1620WriteCommand(0xAA);
  // /RST up, 1 ms, then per bit: CLK low, DQ, 1 ms, CLK up, 1 ms.
  EXPECT_EQ(Writes(),
            "07@0 "
            "0F@1 0F@1 07@2 0F@3 0D@3 05@4 0D@5 0F@5 07@6 0F@7 0D@7 05@8 "
            "0D@9 0F@9 07@10 0F@11 0D@11 05@12 0D@13 0F@13 07@14 0F@15 0D@15 05@16");
  EXPECT_EQ(ElapsedUs(), 17000u);
}

TEST_F(Ds1620Registers, WriteDataSequence) {
  Start(0x05);  // inside a transaction, after a command with bit 7 set
  DS1620WriteData(-110);
  EXPECT_EQ(Writes(),
            "0D@0 0F@0 07@1 0F@2 0D@2 05@3 0D@4 0F@4 07@5 0F@6 0F@6 07@7 0F@8 0D@8 05@9 "
            "0D@10 0F@10 07@11 0F@12 0F@12 07@13 0F@14 0D@14 05@15 0D@16 0D@16 05@17 "
            "01@18");
  EXPECT_EQ(ElapsedUs(), 23000u) << "/RST falls at 18 ms, then 5 ms";
}

TEST_F(Ds1620Registers, ReadSequence) {
  // After a command with bit 7 clear the DQ drive is low: the read releases
  // it first, then samples 1 ms after each falling edge of CLK.
  Start(0x07);
  EXPECT_EQ(DS1620Read(), 511u);
  EXPECT_EQ(Writes(),
            "05@0 0D@1 S@2 05@2 0D@3 S@4 05@4 0D@5 S@6 05@6 0D@7 S@8 05@8 0D@9 S@10 05@10 "
            "0D@11 S@12 05@12 0D@13 S@14 05@14 0D@15 S@16 05@16 0D@17 S@18 05@18 01@19");
  EXPECT_EQ(ElapsedUs(), 20000u);
}

// DS1620WriteCommand for every command the system sends.
struct CommandCase {
  std::uint8_t code;
  const char* bits;
};
void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << "command " << int{c.code};
}

class Ds1620Command : public Ds1620Registers, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(Ds1620Command, OpensATransactionAndSendsEightBitsLsbFirst) {
  const CommandCase& c = GetParam();
  Start(0x03);
  DS1620WriteCommand(c.code);
  const Wire w = Decode();
  EXPECT_TRUE(w.faults.empty()) << ::testing::PrintToString(w.faults);
  ASSERT_EQ(w.transactions.size(), 1u);
  EXPECT_EQ(w.transactions[0].rise_us, t0_);
  EXPECT_FALSE(w.transactions[0].closed) << "/RST stays high for the data phase";
  EXPECT_EQ(w.transactions[0].bits, c.bits);
  EXPECT_TRUE(RstHigh(w.control_after));
  EXPECT_TRUE(ClkHigh(w.control_after));
  EXPECT_EQ(DqHigh(w.control_after), (c.code & 0x80) != 0) << "DQ left at the code's bit 7";
  EXPECT_EQ(ElapsedUs(), 17000u);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Ds1620Command,
    ::testing::Values(CommandCase{0x0C, "00110000"}, CommandCase{0xEE, "01110111"},
                      CommandCase{0xAA, "01010101"}, CommandCase{0xA1, "10000101"},
                      CommandCase{0xA2, "01000101"}, CommandCase{0x01, "10000000"},
                      CommandCase{0x02, "01000000"}),
    [](const auto& info) { return "Command" + testsupport::Hex(info.param.code); });

// DS1620WriteData: bits 0 to 8 of the value, LSB first; higher bits dropped.
struct DataCase {
  std::int16_t value;
  const char* bits;
};
void PrintTo(const DataCase& c, std::ostream* os) {
  *os << "value " << c.value;
}

class Ds1620Data : public Ds1620Registers, public ::testing::WithParamInterface<DataCase> {};

TEST_P(Ds1620Data, SendsNineBitsEndsTheTransactionAndWaits5Ms) {
  const DataCase& c = GetParam();
  Start(0x03);
  DS1620WriteCommand(0x01);
  const std::uint64_t data_start = host::NowMicros();
  DS1620WriteData(c.value);
  EXPECT_EQ(host::NowMicros() - data_start, 23000u);
  const Wire w = Decode();
  EXPECT_TRUE(w.faults.empty()) << ::testing::PrintToString(w.faults);
  ASSERT_EQ(w.transactions.size(), 1u);
  EXPECT_EQ(w.transactions[0].bits, std::string("10000000") + c.bits);
  EXPECT_TRUE(w.transactions[0].closed);
  EXPECT_EQ(w.transactions[0].fall_us, data_start + 18000);
  EXPECT_FALSE(RstHigh(w.control_after));
  EXPECT_TRUE(ClkHigh(w.control_after));
  EXPECT_EQ(DqHigh(w.control_after), c.bits[8] == '1') << "DQ left at the value's bit 8";
}

INSTANTIATE_TEST_SUITE_P(Values, Ds1620Data,
                         ::testing::Values(DataCase{-110, "010010011"},  // 0x192, -55 C
                                           DataCase{250, "010111110"},   // 0x0FA, +125 C
                                           DataCase{512, "000000000"},   // bit 9 only
                                           DataCase{50, "010011000"},    // +25 C
                                           DataCase{1, "100000000"},     // +0.5 C
                                           DataCase{0, "000000000"},
                                           DataCase{-1, "111111111"},    // 0x1FF, -0.5 C
                                           DataCase{-50, "011100111"},   // 0x1CE, -25 C
                                           DataCase{-257, "111111110"},  // 0xFEFF
                                           DataCase{32767, "111111111"}),
                         [](const auto& info) {
                           return testsupport::ParamName("count " +
                                                         std::to_string(info.param.value));
                         });

// DS1620Read: the level of status bit 6 at each of the nine samples.
struct ReadCase {
  const char* name;
  std::vector<bool> dq;
  std::uint16_t result;
};
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class Ds1620ReadBits : public Ds1620Registers, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(Ds1620ReadBits, AssemblesNineSamplesLsbFirst) {
  const ReadCase& c = GetParam();
  Start(0x05, c.dq);
  EXPECT_EQ(DS1620Read(), c.result);
  EXPECT_EQ(status_reads(), 9u);
  const Wire w = Decode();
  EXPECT_TRUE(w.faults.empty()) << ::testing::PrintToString(w.faults);
  ASSERT_EQ(w.transactions.size(), 1u);
  EXPECT_EQ(w.transactions[0].samples, 9);
  EXPECT_EQ(w.transactions[0].bits, "rrrrrrrrr") << "one sample in each of nine clock cycles";
  EXPECT_TRUE(w.transactions[0].closed);
  EXPECT_EQ(w.transactions[0].fall_us, t0_ + 19000);
  EXPECT_FALSE(RstHigh(w.control_after));
  EXPECT_TRUE(ClkHigh(w.control_after));
  EXPECT_TRUE(DqHigh(w.control_after));
  EXPECT_EQ(ElapsedUs(), 20000u);
}

const std::vector<bool> kAllHigh(9, true);
const std::vector<bool> kAllLow(9, false);

INSTANTIATE_TEST_SUITE_P(
    Samples, Ds1620ReadBits,
    ::testing::Values(
        ReadCase{"high throughout", kAllHigh, 511}, ReadCase{"low throughout", kAllLow, 0},
        ReadCase{
            "high at sample 1", {true, false, false, false, false, false, false, false, false}, 1},
        ReadCase{"high at sample 9",
                 {false, false, false, false, false, false, false, false, true},
                 256},
        ReadCase{"high at samples 2 and 4",
                 {false, true, false, true, false, false, false, false, false},
                 10},
        ReadCase{"-55 C", {false, true, false, false, true, false, false, true, true}, 0x192}),
    [](const auto& info) { return testsupport::ParamName(info.param.name); });

// DS1620Config: one 17-bit transaction, then 5 ms and 10 ms.
struct ConfigCase {
  std::uint8_t config;
  const char* data_bits;
};
void PrintTo(const ConfigCase& c, std::ostream* os) {
  *os << "config " << int{c.config};
}

class Ds1620ConfigByte : public Ds1620Registers,
                         public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(Ds1620ConfigByte, WritesCommand0x0CAndTheByteWithBit8Clear) {
  const ConfigCase& c = GetParam();
  Start(0x03);
  DS1620Config(c.config);
  const Wire w = Decode();
  EXPECT_TRUE(w.faults.empty()) << ::testing::PrintToString(w.faults);
  ASSERT_EQ(w.transactions.size(), 1u);
  EXPECT_EQ(w.transactions[0].bits, std::string("00110000") + c.data_bits);
  EXPECT_EQ(w.transactions[0].rise_us, t0_);
  EXPECT_EQ(w.transactions[0].fall_us, t0_ + 35000);
  EXPECT_FALSE(RstHigh(w.control_after));
  EXPECT_TRUE(ClkHigh(w.control_after));
  EXPECT_FALSE(DqHigh(w.control_after)) << "DQ left low";
  EXPECT_EQ(ElapsedUs(), 50000u);
}

INSTANTIATE_TEST_SUITE_P(Bytes, Ds1620ConfigByte,
                         ::testing::Values(ConfigCase{0x00, "000000000"},
                                           ConfigCase{0xFF, "111111110"},
                                           ConfigCase{0x80, "000000010"}),
                         [](const auto& info) {
                           return "Config" + testsupport::Hex(info.param.config);
                         });

// The six line functions: one read, one write, no wait.
using LineCase = testsupport::ControlLineCase;

class Ds1620Line : public Ds1620Registers, public ::testing::WithParamInterface<LineCase> {};

TEST_P(Ds1620Line, ChangesOneBitAndDoesNotWait) {
  const LineCase& c = GetParam();
  Start(c.before);
  c.op();
  EXPECT_EQ(testsupport::CheckOneControlReadModifyWrite(log(), c.written), "");
  EXPECT_EQ(ElapsedUs(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Lines, Ds1620Line,
                         ::testing::Values(LineCase{"ResetHigh", DS1620ResetHigh, 0x03, 0x07},
                                           LineCase{"ResetLow", DS1620ResetLow, 0x03, 0x03},
                                           LineCase{"ClkHigh", DS1620ClkHigh, 0x03, 0x03},
                                           LineCase{"ClkLow", DS1620ClkLow, 0x03, 0x0B},
                                           LineCase{"DataHigh", DS1620DataHigh, 0x03, 0x01},
                                           LineCase{"DataLow", DS1620DataLow, 0x03, 0x03},
                                           LineCase{"ResetHigh", DS1620ResetHigh, 0xFB, 0xFF},
                                           LineCase{"ResetLow", DS1620ResetLow, 0xFF, 0xFB},
                                           LineCase{"ClkHigh", DS1620ClkHigh, 0xFF, 0xF7},
                                           LineCase{"ClkLow", DS1620ClkLow, 0x00, 0x08},
                                           LineCase{"DataHigh", DS1620DataHigh, 0xFF, 0xFD},
                                           LineCase{"DataLow", DS1620DataLow, 0x00, 0x02}),
                         [](const auto& info) {
                           return testsupport::ParamName(std::string(info.param.name) + " from " +
                                                         testsupport::Hex(info.param.before));
                         });

}  // namespace
