// SPDX-License-Identifier: MIT
// An analyser's sample rate as a period in whole units of the capture's
// timescale: rounded up, so that a period a little over a unit is two units
// and the rules judged with it stay sound; a period of whole units as it is.
#include "lptcheck/sample_period.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/lptcheck/capture.h"

namespace {

using lptcheck::Event;
using lptcheck_test::Capture;
using lptcheck_test::Decode;
using lptcheck_test::Decoded;

constexpr sim::Femtoseconds kPs = sim::kFsPerPs, kNs = sim::kFsPerNs, kUs = sim::kFsPerUs;
constexpr sim::Femtoseconds kS = 1000 * 1000 * kUs;

TEST(SamplePeriod, RoundedUpToWholeUnits) {
  const struct {
    double hz;
    sim::Femtoseconds tick_fs;
    sim::Ticks units;
  } kCases[] = {
      {999500, kUs, 2},            // 1000.5 ns
      {1000000, kUs, 1},           // 1 us exactly
      {1000001, kUs, 1},           // 999.999 ns
      {100000, kUs, 10},           // 10 us exactly
      {999500, 10 * kUs, 1},       // a tenth of the unit
      {24000000, kNs, 42},         // 41.667 ns
      {24000000, 100 * kPs, 417},  // 416.67 units of 100 ps
      {12500000, kNs, 80},         // 80 ns exactly
      {3000000000, kPs, 334},      // 333.3 ps
      {1000040, 100, 9999601},     // 999960001.6 fs
      {1e9, kNs, 1},
      {2e9, kNs, 1},  // half a unit: still one
      {1e12, 1, 1000},
      {0.5, kS, 2},
      {0.4, kS, 3},              // 2.5 s
      {1234.5678, kNs, 810001},  // 810000.07 ns
      {1e-6, 1, 0},              // 10^21 fs: more units than a time counts
      // No short decimal: 1/3 of 10^15 Hz (or of 10^12) is 3 units of 1 fs
      // (of 1 ps), not 4 for the double's rounding.
      {1e15 / 3, 1, 3},
      {1e12 / 3, kPs, 3},
      {1e15 / 3.0000001, 1, 4},
  };
  for (const auto& k : kCases) {
    EXPECT_EQ(lptcheck::SamplePeriodInUnits(k.hz, k.tick_fs), k.units)
        << k.hz << " Hz in units of " << k.tick_fs << " fs";
  }
}

// Two 0x0C instructions whose E falls are 38 us apart in a 1 us file: at
// 999.5 kHz (1000.5 ns a sample) the interval may be under 37 us, so the
// execution time is not checked; at 1 MHz it is at least 37 us, held. The
// same rate from the analyser's comment is taken the same way.
TEST(SamplePeriod, APeriodJustOverAUnitLeavesARuleUndecided) {
  Capture c("1 us");
  c.Set(5, "D", 0x0C).Set(10, "E", 1).Set(12, "E", 0).Set(48, "E", 1).Set(50, "E", 0);
  const std::string execution = "no transfer while the controller executes";
  const struct {
    const char* name;
    std::string vcd;
    double hz;
    sim::Ticks resolution;
    bool undecided;
  } kCases[] = {
      {"--sample-rate 999500", c.Vcd(), 999500, 2, true},
      {"--sample-rate 1M", c.Vcd(), 1e6, 1, false},
      {"comment at 999.5 kHz",
       "$comment\n  Acquisition with 5/8 channels at 999.5 kHz\n$end\n" + c.Vcd(), 0, 2, true},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    const Decoded d = Decode(k.vcd, {}, lptcheck::TimeBase{false, k.hz});
    ASSERT_TRUE(d.ok) << d.problem.what;
    EXPECT_EQ(d.summary.resolution, k.resolution);
    EXPECT_EQ(d.summary.violations, 0u);
    int named = 0;
    for (const Event& e : d.events) {
      if (e.kind == Event::Kind::kNotChecked && e.name.rfind(execution, 0) == 0) ++named;
    }
    EXPECT_EQ(named, k.undecided ? 1 : 0);
  }
}

}  // namespace
