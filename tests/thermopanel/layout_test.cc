// SPDX-License-Identifier: MIT
// The two LCD lines after a full redraw, for temperature texts of 3, 4 and 5
// characters on both scales, with TH at 30.0 C and TL at 20.0 C.
#include <gtest/gtest.h>

#include "tests/support/param_name.h"
#include "tests/thermopanel/thermopanel_run.h"

namespace thermotest {
namespace {

struct LayoutCase {
  bool fahrenheit;
  const char* sensed_celsius;
  const char* line2;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << (c.fahrenheit ? "F " : "C ") << c.sensed_celsius;
}

class LayoutTest : public ThermopanelTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, LinesAfterFullRedraw) {
  const LayoutCase& c = GetParam();
  config().temperature = c.sensed_celsius;
  TypeSetpoints(Sec(2), "30", "20");
  // The key comes after both set-points are entered, so 30 and 20 are read as Celsius in every
  // case, and three seconds before the sample.
  if (c.fahrenheit) keys().At(Sec(5), "4");
  LcdSample shown;
  SampleAt(Sec(8), &shown);
  keys().At(Sec(9), "0");
  ASSERT_EQ(Run(), 0);
  // TH is count 60, or 320 + 9 * 60 = 860 tenths in Fahrenheit, hence 86.0.
  EXPECT_EQ(shown.line1, Line(c.fahrenheit ? "Temp    TH=86.0" : "Temp    TH=30.0"));
  EXPECT_EQ(shown.line2, Line(c.line2));
}

// The scale is left out of the name: 23.5, 125 and -55 occur on both scales, and the instantiation
// prefix keeps those tests apart.
std::string SensedName(const ::testing::TestParamInfo<LayoutCase>& info) {
  return testsupport::ParamName(std::string("sensed ") + info.param.sensed_celsius + " C");
}

INSTANTIATE_TEST_SUITE_P(
    Celsius, LayoutTest,
    ::testing::Values(
        LayoutCase{false, "0", "0.0   TL=20.0"}, LayoutCase{false, "5", "5.0   TL=20.0"},
        LayoutCase{false, "9.5", "9.5   TL=20.0"}, LayoutCase{false, "10", "10.0    TL=20.0"},
        LayoutCase{false, "23.5", "23.5    TL=20.0"}, LayoutCase{false, "99.5", "99.5    TL=20.0"},
        LayoutCase{false, "-0.5", "-0.5    TL=20.0"}, LayoutCase{false, "-9.5", "-9.5    TL=20.0"},
        LayoutCase{false, "100", "100.0   TL=20.0"}, LayoutCase{false, "125", "125.0   TL=20.0"},
        LayoutCase{false, "-10", "-10.0   TL=20.0"}, LayoutCase{false, "-55", "-55.0   TL=20.0"}),
    SensedName);

// TH 86.0 F and TL 68.0 F.
INSTANTIATE_TEST_SUITE_P(Fahrenheit, LayoutTest,
                         ::testing::Values(LayoutCase{true, "-15", "5.0   TL=68.0"},
                                           LayoutCase{true, "-17.5", "0.5   TL=68.0"},
                                           LayoutCase{true, "-20", "-4.0    TL=68.0"},
                                           LayoutCase{true, "23.5", "74.3    TL=68.0"},
                                           LayoutCase{true, "40", "104.0   TL=68.0"},
                                           LayoutCase{true, "125", "257.0   TL=68.0"},
                                           LayoutCase{true, "-55", "-67.0   TL=68.0"}),
                         SensedName);

}  // namespace
}  // namespace thermotest
