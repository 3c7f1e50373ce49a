// SPDX-License-Identifier: MIT
// The gpio backend's settings: LPT_GPIO_LINES as written by a person, every
// mistake refused with its reason, and LPT_GPIO_CHIP's three forms.
#include "port/gpio/gpio_wiring.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using board::Wiring;

constexpr const char* kFull =
    "D0=23,D1=24,D2=25,D3=5,D4=6,D5=12,D6=13,D7=26,E=22,RS_DQ=27,RST=17,CLK=4";

TEST(GpioWiring, DefaultIsTheRaspberryPiHeaderWiringClearOfSecondUses) {
  const Wiring w = lpt::DefaultGpioWiring();
  // I2C1, UART, SPI0 and the HAT EEPROM lines.
  const std::set<int> second_use = {0, 1, 2, 3, 7, 8, 9, 10, 11, 14, 15};
  std::set<int> used;
  for (int s = 0; s < board::kSignalCount; ++s) {
    // The unset marker -1 has to skip the checks below, since it would fail the lower bound.
    if (s == board::kDqIn) {
      EXPECT_EQ(w.pin[s], -1) << "DQ is read back from RS_DQ by default";
      continue;
    }
    EXPECT_GE(w.pin[s], 0) << board::SignalName(s);
    EXPECT_LE(w.pin[s], 27) << board::SignalName(s) << " is not on the 40-pin header";
    EXPECT_EQ(second_use.count(w.pin[s]), 0u) << board::SignalName(s);
    // insert() reports false in second when the line is already in the set, which is how a line
    // shared by two signals shows up.
    EXPECT_TRUE(used.insert(w.pin[s]).second) << "line " << w.pin[s] << " used twice";
  }
  std::string error;
  const auto parsed = lpt::ParseGpioWiring(kFull, &error);
  ASSERT_TRUE(parsed) << error;
  // The whole pin table is compared, so the DQ_IN that kFull leaves out must parse to -1 as well.
  EXPECT_EQ(parsed->pin, w.pin) << "the documented default reads back as the default";
}

TEST(GpioWiring, SignalsInAnyOrderAndCaseWithSpacesAndAnOptionalDqInput) {
  std::string error;
  const auto w = lpt::ParseGpioWiring(
      " clk=4, rst = 17 ,rs_dq=27,e=22,d7=26,d6=13,d5=12,d4=6,d3=5,d2=25,d1=24,d0=23,DQ_IN=21,",
      &error);
  ASSERT_TRUE(w) << error;
  EXPECT_EQ(w->pin[board::kClk], 4);
  EXPECT_EQ(w->pin[board::kRst], 17);
  EXPECT_EQ(w->pin[board::kD0 + 3], 5);
  EXPECT_EQ(w->pin[board::kDqIn], 21);
}

struct BadWiring {
  const char* text;
  const char* error;
};

TEST(GpioWiring, MistakesAreRefusedWithTheirReason) {
  const std::string full = kFull;
  // Several texts are incomplete as well as wrong, yet only the specific mistake is expected:
  // "D0=23,LED=3" reports LED, not the eleven signals without a line.
  const BadWiring cases[] = {
      {"D0=23,LED=3",
       "unknown signal \"LED\" (the signals are D0-D7, E, RS_DQ, RST, CLK and DQ_IN)"},
      {"D0", "\"D0\" is not SIGNAL=LINE"},
      {"D0=x1", "D0=x1: the line is not a number from 0 to 9999"},
      {"D0=-1", "D0=-1: the line is not a number from 0 to 9999"},
      {"D0=10000", "D0=10000: the line is not a number from 0 to 9999"},
      {"D0=23,D0=24", "D0 is given twice"},
      {"D0=23,E=23", "line 23 is given to both D0 and E"},
      {"D0=23,D1=24,D2=25,D3=5,D4=6,D5=12,D6=13,D7=26,E=22,RS_DQ=27", "no line for RST, CLK"},
      {"", "no line for D0, D1, D2, D3, D4, D5, D6, D7, E, RS_DQ, RST, CLK"},
  };
  for (const BadWiring& c : cases) {
    std::string error;
    EXPECT_FALSE(lpt::ParseGpioWiring(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  // DQ_IN may be left out, but once given it must not share a line: kFull already has CLK on 4.
  std::string error;
  EXPECT_FALSE(lpt::ParseGpioWiring(full + ",DQ_IN=4", &error));
  EXPECT_EQ(error, "line 4 is given to both CLK and DQ_IN");
}

// With no chip set, null or empty, port n maps to chip n - 1, so port 3 gives gpiochip2. A number
// or chip name overrides the port, and text with a slash is kept as it stands.
TEST(GpioWiring, ChipByPathNameOrNumberAndByPortWhenUnset) {
  EXPECT_EQ(lpt::GpioChipPath(nullptr, 1), "/dev/gpiochip0");
  EXPECT_EQ(lpt::GpioChipPath("", 3), "/dev/gpiochip2");
  EXPECT_EQ(lpt::GpioChipPath("4", 1), "/dev/gpiochip4");
  EXPECT_EQ(lpt::GpioChipPath("gpiochip4", 2), "/dev/gpiochip4");
  EXPECT_EQ(lpt::GpioChipPath("/dev/gpiochip1", 1), "/dev/gpiochip1");
  EXPECT_EQ(lpt::GpioChipPath("./chip", 1), "./chip");
}

}  // namespace
