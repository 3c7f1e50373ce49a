// SPDX-License-Identifier: MIT
// The DS1620 model on its three wires: the bit sequences of the register
// values, conversions and flags, the thermostat outputs, and every protocol
// breach it must record.
#include "sim/ds1620.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tests/sim/ds1620_pins.h"
#include "tests/support/violations.h"

namespace {

using simtest::WirePins;
using testsupport::Describe;

class Chip : public ::testing::Test {
 protected:
  // One conversion at `celsius` in one-shot mode, waited out.
  void ConvertOnce(double celsius) {
    chip_.SetSensedCelsius(celsius);
    wire_.CommandOnly(0xEE);
    wire_.Wait(sim::kDs1620ConversionUs);
  }
  void SetOneShot() {
    wire_.CommandWrite(0x0C, 0x01);
    wire_.Wait(10000);
  }
  sim::ViolationLog log_;
  sim::MemoryEepromStore eeprom_;
  sim::Ds1620 chip_{eeprom_, &log_};
  WirePins wire_{&chip_};
};

// The register values and their wire form, first bit to last.
struct WireValue {
  double celsius;
  int count;
  unsigned code;
  const char* bits;
};
const WireValue kWireValues[] = {
    {125.0, 250, 0x0FA, "010111110"},  {25.0, 50, 0x032, "010011000"},
    {0.5, 1, 0x001, "100000000"},      {0.0, 0, 0x000, "000000000"},
    {-0.5, -1, 0x1FF, "111111111"},    {-25.0, -50, 0x1CE, "011100111"},
    {-55.0, -110, 0x192, "010010011"},
};

TEST_F(Chip, TemperatureGoesOutLeastSignificantBitFirst) {
  SetOneShot();
  for (const WireValue& v : kWireValues) {
    SCOPED_TRACE(v.celsius);
    ConvertOnce(v.celsius);
    EXPECT_EQ(chip_.state().temperature, v.count);
    std::string seen;
    EXPECT_EQ(wire_.CommandRead(0xAA, 9, &seen), v.code);
    EXPECT_EQ(seen, v.bits);
  }
  EXPECT_TRUE(log_.empty()) << Describe(log_);
}

TEST_F(Chip, TripPointsGoInAndOutInTheSameForm) {
  for (const WireValue& v : kWireValues) {
    SCOPED_TRACE(v.celsius);
    ASSERT_EQ(WirePins::BitsOf(v.code, 9), v.bits);
    wire_.CommandWrite(0x01, v.code);
    wire_.Wait(10000);
    wire_.CommandWrite(0x02, v.code);
    wire_.Wait(10000);
    EXPECT_EQ(chip_.state().th, v.count);
    EXPECT_EQ(chip_.state().tl, v.count);
    std::string th_bits, tl_bits;
    EXPECT_EQ(wire_.CommandRead(0xA1, 9, &th_bits), v.code);
    EXPECT_EQ(wire_.CommandRead(0xA2, 9, &tl_bits), v.code);
    EXPECT_EQ(th_bits, v.bits);
    EXPECT_EQ(tl_bits, v.bits);
  }
  EXPECT_TRUE(log_.empty()) << Describe(log_);
}

TEST_F(Chip, NineBitExtremesKeepTheirSign) {
  wire_.CommandWrite(0x01, 0x100);  // the most negative code
  wire_.Wait(10000);
  EXPECT_EQ(chip_.state().th, -256);
  EXPECT_EQ(wire_.CommandRead(0xA1), 0x100u);
  wire_.CommandWrite(0x01, 0x1FF);
  wire_.Wait(10000);
  EXPECT_EQ(chip_.state().th, -1);
  EXPECT_EQ(wire_.CommandRead(0xA1), 0x1FFu);
  wire_.CommandWrite(0x01, 0x0FF);  // the most positive code
  wire_.Wait(10000);
  EXPECT_EQ(chip_.state().th, 255);
  EXPECT_TRUE(log_.empty()) << Describe(log_);
}

TEST_F(Chip, SensedValuesAreRoundedToHalfDegreesAndLimited) {
  SetOneShot();
  struct Case {
    double celsius;
    int count;
  };
  const Case cases[] = {{22.2, 44},   {22.3, 45},   {22.74, 45},   {-0.3, -1},   {-0.2, 0},
                        {125.4, 250}, {140.0, 250}, {-55.2, -110}, {-80.0, -110}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.celsius);
    ConvertOnce(c.celsius);
    EXPECT_EQ(chip_.state().temperature, c.count);
  }
}

TEST_F(Chip, CommandBitsAreSampledOnRisingClockEdges) {
  // DQ wiggles while CLK is high after each rising edge; only the level at
  // the edge counts. 0xA1 (read TH) sent this way must still read TH.
  wire_.ResetHigh();
  wire_.Wait(1000);
  for (int i = 0; i < 8; ++i) {
    const bool b = ((0xA1 >> i) & 1) != 0;
    wire_.ClkLow();
    wire_.Dq(b);
    wire_.Wait(1000);
    wire_.ClkHigh();
    wire_.Wait(500);
    wire_.Dq(!b);
    wire_.Wait(500);
  }
  EXPECT_EQ(wire_.ReadBits(9), static_cast<unsigned>(sim::kDs1620FactoryTh));
  wire_.ResetLow();
  EXPECT_TRUE(log_.empty()) << Describe(log_);
}

TEST_F(Chip, ConfigurationWritesAndFlagClearing) {
  // Shipped: DONE (nothing converting), bit 3, CPU and 1SHOT clear.
  EXPECT_EQ(wire_.CommandRead(0xAC, 8), 0x88u);
  wire_.Command(0x0C);
  wire_.WriteBits(0x03, 8);
  wire_.ResetLow();
  // NVB for the 10 ms of the EEPROM write that /RST falling started.
  EXPECT_EQ(chip_.config() & sim::kDs1620Nvb, sim::kDs1620Nvb);
  wire_.Wait(9999);
  EXPECT_EQ(chip_.config() & sim::kDs1620Nvb, sim::kDs1620Nvb);
  wire_.Wait(1);
  EXPECT_EQ(chip_.config() & sim::kDs1620Nvb, 0);
  EXPECT_EQ(wire_.CommandRead(0xAC, 8), 0x8Bu);

  // A conversion at or above TH and at or below TL sets THF and TLF for good.
  wire_.CommandWrite(0x01, 40);
  wire_.Wait(10000);
  wire_.CommandWrite(0x02, 40);
  wire_.Wait(10000);
  ConvertOnce(20.0);
  EXPECT_EQ(wire_.CommandRead(0xAC, 8), 0x8Bu | sim::kDs1620Thf | sim::kDs1620Tlf);
  ConvertOnce(30.0);
  EXPECT_EQ(chip_.config() & 0x60, 0x60);  // latched
  // Writing 1s cannot set them, writing 0 clears.
  wire_.CommandWrite(0x0C, 0x03 | 0x40);
  wire_.Wait(10000);
  EXPECT_EQ(chip_.config(), 0x8B | sim::kDs1620Thf);
  wire_.CommandWrite(0x0C, 0x03 | (0xFC & ~0x60));  // DONE and NVB are read-only
  wire_.Wait(10000);
  EXPECT_EQ(chip_.config(), 0x8B);
  EXPECT_TRUE(log_.empty()) << Describe(log_);
}

TEST_F(Chip, OneShotConversionTakes750Milliseconds) {
  SetOneShot();
  chip_.SetSensedCelsius(31.0);
  wire_.CommandOnly(0xEE);  // starts at the last command bit, 1 ms before /RST falls
  EXPECT_TRUE(chip_.state().converting);
  EXPECT_EQ(chip_.config() & sim::kDs1620Done, 0);
  wire_.Wait(sim::kDs1620ConversionUs - 1001);
  EXPECT_EQ(chip_.state().temperature, 0);  // not done yet
  wire_.Wait(1);
  EXPECT_EQ(chip_.state().temperature, 62);
  EXPECT_FALSE(chip_.state().converting);
  EXPECT_EQ(chip_.config() & sim::kDs1620Done, sim::kDs1620Done);
  chip_.SetSensedCelsius(10.0);
  wire_.Wait(3 * sim::kDs1620ConversionUs);
  EXPECT_EQ(chip_.state().temperature, 62);  // one conversion per start
}

TEST_F(Chip, ContinuousConversionFollowsTheSensorUntilStopped) {
  wire_.CommandWrite(0x0C, 0x00);
  wire_.Wait(10000);
  chip_.SetSensedCelsius(20.0);
  wire_.CommandOnly(0xEE);
  const std::uint64_t start = wire_.now();
  wire_.Wait(sim::kDs1620ConversionUs);
  EXPECT_EQ(chip_.state().temperature, 40);
  chip_.SetSensedCelsius(21.0);
  wire_.Wait(sim::kDs1620ConversionUs);
  EXPECT_EQ(chip_.state().temperature, 42);
  EXPECT_TRUE(chip_.state().converting);
  EXPECT_EQ(chip_.config() & sim::kDs1620Done, 0);
  // Stop lets the running conversion finish.
  wire_.Wait(100000);
  chip_.SetSensedCelsius(22.0);
  wire_.CommandOnly(0x22);
  EXPECT_TRUE(chip_.state().converting);
  const std::uint64_t third_end = start + 3 * sim::kDs1620ConversionUs;
  wire_.Wait(third_end - wire_.now());
  EXPECT_EQ(chip_.state().temperature, 44);
  EXPECT_FALSE(chip_.state().converting);
  chip_.SetSensedCelsius(23.0);
  wire_.Wait(2 * sim::kDs1620ConversionUs);
  EXPECT_EQ(chip_.state().temperature, 44);
  EXPECT_TRUE(log_.empty()) << Describe(log_);
}

TEST_F(Chip, ThermostatOutputsWithHysteresis) {
  SetOneShot();
  wire_.CommandWrite(0x01, 50);  // TH 25.0
  wire_.Wait(10000);
  wire_.CommandWrite(0x02, 40);  // TL 20.0
  wire_.Wait(10000);
  struct Step {
    double celsius;
    bool thigh, tlow, tcom;
  };
  const Step steps[] = {
      {22.0, false, false, false}, {25.0, true, false, true},  {23.0, false, false, true},
      {20.5, false, false, true},  {20.0, false, true, false}, {15.0, false, true, false},
      {24.5, false, false, false}, {26.0, true, false, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.celsius);
    ConvertOnce(s.celsius);
    EXPECT_EQ(chip_.state().thigh, s.thigh);
    EXPECT_EQ(chip_.state().tlow, s.tlow);
    EXPECT_EQ(chip_.state().tcom, s.tcom);
  }
}

TEST_F(Chip, ReadCanEndEarlyAndCountsTransactions) {
  wire_.Command(0xA1);
  wire_.ReadBits(3);
  wire_.ResetLow();
  EXPECT_FALSE(chip_.PullsDqLow());
  EXPECT_EQ(chip_.state().transactions, 1u);
  wire_.Wait(1000);  // /RST low between transactions (tCWH)
  wire_.CommandOnly(0xEE);
  EXPECT_EQ(chip_.state().transactions, 2u);
  EXPECT_TRUE(log_.empty()) << Describe(log_);
}

TEST_F(Chip, WritesTenMillisecondsApartAreFine) {
  wire_.CommandWrite(0x01, 60);  // ends with /RST low and 5 ms
  wire_.Wait(5000);              // /RST rises 10 ms after the last fell
  wire_.CommandWrite(0x02, 30);
  EXPECT_EQ(chip_.state().th, 60);
  EXPECT_EQ(chip_.state().tl, 30);
  EXPECT_TRUE(log_.empty()) << Describe(log_);
}

// Each protocol breach, provoked once. `needle` is part of what the log says.
struct Breach {
  const char* name;
  void (*provoke)(WirePins&);
  const char* needle;
};

const Breach kBreaches[] = {
    {"CLK edge outside a transaction",
     [](WirePins& w) {
       w.ClkLow();
       w.Wait(1000);
     },
     "CLK fell while /RST is low"},
    {"PC pulls DQ low while the chip drives it high",
     [](WirePins& w) {
       w.Command(0xA1);  // TH 25.0 = 0x032: bit 1 is a 1
       w.Dq(true);
       w.Wait(1000);
       w.ClkLow();
       w.Wait(1000);
       w.ClkHigh();
       w.Wait(1000);
       w.ClkLow();  // bit 1 out: high
       w.Wait(1000);
       w.Dq(false);
       w.Wait(1000);
       w.ClkHigh();
       w.Dq(true);
       w.Wait(1000);  // /RST held after the last CLK edge (tCCH)
       w.ResetLow();
     },
     "DQ driven low by the PC while the DS1620 drives it high"},
    {"write cut short",
     [](WirePins& w) {
       w.Command(0x01);
       w.WriteBits(0x032, 5);
       w.ResetLow();
     },
     "cut short after 5 of 9 data bits"},
    {"EEPROM write too soon",
     [](WirePins& w) {
       w.CommandWrite(0x01, 60);  // 5 ms after its end: too soon
       w.CommandWrite(0x02, 30);
     },
     "EEPROM write started while one is in progress"},
    {"command cut short",
     [](WirePins& w) {
       w.ResetHigh();
       w.Wait(1000);
       w.WriteBits(0xEE, 3);
       w.ResetLow();
     },
     "after 3 of 8 command bits"},
    {"unknown command", [](WirePins& w) { w.CommandOnly(0x55); }, "unknown command 0x55"},
    // The simulator's clock has whole microseconds: the three-wire port's
    // nanosecond minimums break only at two changes in one microsecond.
    {"/RST high again at the microsecond it fell (tCWH)",
     [](WirePins& w) {
       w.CommandOnly(0xEE);
       w.ResetHigh();  // the microsecond /RST fell
       w.Wait(1000);
       w.WriteBits(0x22, 8);
       w.ResetLow();
     },
     "/RST low for 0 ns between transactions, shorter than 125 ns (tCWH)"},
    {"DQ set with the CLK rise that samples it (tDC)",
     [](WirePins& w) {
       w.ResetHigh();
       w.Wait(1000);
       for (int i = 0; i < 8; ++i) {  // 0xEE; bit 1, a change to 1, set late
         w.ClkLow();
         if (i != 1) w.Dq(((0xEE >> i) & 1) != 0);
         w.Wait(1000);
         if (i == 1) w.Dq(true);
         w.ClkHigh();
         w.Wait(1000);
       }
       w.ResetLow();
     },
     "DQ changed 0 ns before CLK rose, set-up time is 35 ns (tDC)"},
};

TEST(ChipBreaches, EachIsRecordedOnce) {
  for (const Breach& b : kBreaches) {
    SCOPED_TRACE(b.name);
    sim::ViolationLog log;
    sim::MemoryEepromStore eeprom;
    sim::Ds1620 chip(eeprom, &log);
    WirePins wire(&chip);
    wire.CommandWrite(0x0C, 0x02);  // CPU set: no stand-alone conversions
    wire.Wait(10000);
    ASSERT_TRUE(log.empty()) << Describe(log);
    b.provoke(wire);
    ASSERT_EQ(log.size(), 1u) << Describe(log);
    EXPECT_EQ(log[0].device, "ds1620");
    EXPECT_NE(log[0].what.find(b.needle), std::string::npos) << log[0].what;
  }
}

TEST(ChipBreaches, AWriteCutShortChangesNothing) {
  sim::ViolationLog log;
  sim::MemoryEepromStore eeprom;
  sim::Ds1620 chip(eeprom, &log);
  WirePins wire(&chip);
  wire.Command(0x01);
  wire.WriteBits(0x000, 8);
  wire.ResetLow();
  EXPECT_EQ(chip.state().th, sim::kDs1620FactoryTh);
  EXPECT_EQ(log.size(), 1u);
}

TEST(ChipClock, GoingBackKeepsConversionsAndWritesTimed) {
  sim::ViolationLog log;
  sim::MemoryEepromStore eeprom;
  sim::Ds1620 chip(eeprom, &log);
  chip.SetSensedCelsius(30.0);
  WirePins late(&chip, 9000000);
  late.CommandWrite(0x01, 70);
  late.CommandOnly(0xEE);
  WirePins early(&chip, 0);  // the clock restarts at 0
  early.Wait(sim::kDs1620ConversionUs);
  EXPECT_EQ(chip.state().temperature, 60);
  early.CommandWrite(0x02, 10);
  EXPECT_EQ(chip.state().tl, 10);
  EXPECT_TRUE(log.empty()) << Describe(log);
}

// The microsecond clock stops at its last microsecond, 2^64 - 1 us: a
// continuous conversion started 100 ms before it has not finished short of
// it, and what is due past it is due there; the model still answers.
TEST(ChipClock, ConversionsDuePastTheLastMicrosecondEndThere) {
  constexpr std::uint64_t kLastUs = std::numeric_limits<std::uint64_t>::max();
  sim::ViolationLog log;
  sim::MemoryEepromStore eeprom;
  sim::Ds1620 chip(eeprom, &log);
  chip.SetTickLength(sim::TickLength(sim::kFsPerUs));
  chip.SetSensedCelsius(30.0);
  WirePins wire(&chip, kLastUs - 100000);
  wire.CommandOnly(0xEE);
  EXPECT_TRUE(chip.state().converting);
  wire.Wait(kLastUs - 1 - wire.now());
  EXPECT_EQ(chip.state().conversions, 0u);  // under 750 ms since the start
  wire.Wait(1);
  EXPECT_EQ(chip.state().conversions, 1u);
  EXPECT_EQ(chip.state().temperature, 60);
  EXPECT_TRUE(chip.state().converting);  // continuous: the next is under way
  EXPECT_TRUE(log.empty()) << Describe(log);
}

TEST(ChipStandAlone, ClockPulseWithCpuClearStartsAConversion) {
  sim::ViolationLog log;
  sim::MemoryEepromStore eeprom;
  sim::Ds1620 chip(eeprom, &log);
  chip.SetSensedCelsius(18.0);
  WirePins wire(&chip);
  wire.ClkLow();
  wire.Wait(1000);
  wire.ClkHigh();
  EXPECT_TRUE(chip.state().converting);
  wire.Wait(sim::kDs1620ConversionUs);
  EXPECT_EQ(chip.state().temperature, 36);
  EXPECT_EQ(log.size(), 2u);  // both edges were outside a transaction
}

}  // namespace
