// SPDX-License-Identifier: MIT
// A set-point or a temperature of -0.5 C (count -1) is shown like any other,
// and a temperature text shorter than the one before leaves nothing of it
// behind. Only line 2's temperature is rewritten when only the temperature
// changes.
#include <gtest/gtest.h>

#include "tests/support/param_name.h"
#include "tests/thermopanel/thermopanel_run.h"

namespace thermotest {
namespace {

TEST_F(ThermopanelTest, MinusHalfWrittenIntoThIsShown) {
  TypeSetpoints(Sec(2), "30", "20");
  keys().At(Sec(6), "1").At(Sec(7), "-0.5\n");
  LcdSample shown;
  SampleAt(Sec(10), &shown);
  keys().At(Sec(11), "0");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(board().thermometer().state().th, -1);
  EXPECT_EQ(shown.line1, Line("Temp    TH=-0.5"));
  EXPECT_EQ(shown.line2, Line("23.5    TL=20.0"));
}

TEST_F(ThermopanelTest, MinusHalfWrittenIntoTlIsShown) {
  TypeSetpoints(Sec(2), "30", "20");
  keys().At(Sec(6), "2").At(Sec(7), "-0.5\n");
  LcdSample shown;
  SampleAt(Sec(10), &shown);
  keys().At(Sec(11), "0");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(board().thermometer().state().tl, -1);
  EXPECT_EQ(shown.line1, Line("Temp    TH=30.0"));
  EXPECT_EQ(shown.line2, Line("23.5    TL=-0.5"));
}

TEST_F(ThermopanelTest, ScaleChangeWithThAtMinusHalfRedrawsInTheNewUnit) {
  TypeSetpoints(Sec(2), "-0.5", "20");
  keys().At(Sec(6), "4");
  LcdSample shown;
  SampleAt(Sec(9), &shown);
  keys().At(Sec(10), "0");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(shown.line1, Line("Temp    TH=31.1"));
  EXPECT_EQ(shown.line2, Line("74.3    TL=68.0"));
}

// TH and TL stay in the chip from one run to the next.
TEST_F(ThermopanelTest, StartWithThAndTlAtMinusHalfDrawsBothLines) {
  TypeSetpoints(Sec(2), "-0.5", "-0.5");
  keys().At(Sec(6), "0");
  ASSERT_EQ(Run(), 0);
  ASSERT_EQ(board().thermometer().state().th, -1);
  ASSERT_EQ(board().thermometer().state().tl, -1);

  LcdSample shown;
  SampleAt(Later(Sec(4)), &shown);
  keys().At(Later(Sec(5)), "0");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(shown.line1, Line("Temp    TH=-0.5"));
  EXPECT_EQ(shown.line2, Line("23.5    TL=-0.5"));
}

TEST_F(ThermopanelTest, StartWithEverythingAtMinusHalfDrawsBothLines) {
  config().temperature = "-0.5";
  TypeSetpoints(Sec(2), "-0.5", "-0.5");
  keys().At(Sec(6), "0");
  ASSERT_EQ(Run(), 0);

  LcdSample shown;
  SampleAt(Later(Sec(4)), &shown);
  keys().At(Later(Sec(5)), "0");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(shown.line1, Line("Temp    TH=-0.5"));
  EXPECT_EQ(shown.line2, Line("-0.5    TL=-0.5"));
}

// After a change of scale with a temperature count of 0 the update is
// skipped; the redraw of the same pass writes the temperature in the new unit.
TEST_F(ThermopanelTest, ScaleChangeAtZeroDegreesShowsTheNewUnit) {
  config().temperature = "0";
  TypeSetpoints(Sec(2), "30", "20");
  keys().At(Sec(6), "4");
  LcdSample shown;
  SampleAt(Sec(9), &shown);
  keys().At(Sec(10), "0");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(shown.line1, Line("Temp    TH=86.0"));
  EXPECT_EQ(shown.line2, Line("32.0    TL=68.0"));
}

// The temperature goes from one value to another while TH and TL stay: line
// 2 gets the new text, and spaces over what is left of a longer old one.
struct ChangeCase {
  const char* from;
  const char* to;
  const char* line2;    // after the change
  unsigned characters;  // written by the update
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.from << " to " << c.to;
}

class TemperatureChangeTest : public ThermopanelTest,
                              public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(TemperatureChangeTest, RewritesOnlyTheTemperature) {
  const ChangeCase& c = GetParam();
  config().temperature = c.from;
  TypeSetpoints(Sec(2), "30", "20");
  LcdSample before, after;
  SampleAt(Sec(8), &before);
  SenseAt(Sec(8), std::stod(c.to));
  SampleAt(Sec(14), &after);
  keys().At(Sec(15), "0");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(after.line1, Line("Temp    TH=30.0"));
  EXPECT_EQ(after.line2, Line(c.line2));
  // One instruction (line 2's address) and the characters of the update.
  EXPECT_EQ(after.instructions - before.instructions, 1u);
  EXPECT_EQ(after.characters - before.characters, c.characters);
}

std::string ChangeName(const ::testing::TestParamInfo<ChangeCase>& info) {
  return testsupport::ParamName(std::string("from ") + info.param.from + " to " + info.param.to);
}

INSTANTIATE_TEST_SUITE_P(Shorter, TemperatureChangeTest,
                         ::testing::Values(ChangeCase{"10", "9.5", "9.5     TL=20.0", 4},
                                           ChangeCase{"23.5", "9.5", "9.5     TL=20.0", 4},
                                           ChangeCase{"-0.5", "0", "0.0     TL=20.0", 4},
                                           ChangeCase{"-10", "5", "5.0     TL=20.0", 5},
                                           ChangeCase{"100", "99.5", "99.5    TL=20.0", 5}),
                         ChangeName);
// A longer text covers the first of the spaces; "TL=" stays where the last
// full redraw put it.
INSTANTIATE_TEST_SUITE_P(LongerOrSame, TemperatureChangeTest,
                         ::testing::Values(ChangeCase{"9.5", "10", "10.0  TL=20.0", 4},
                                           ChangeCase{"23.5", "24", "24.0    TL=20.0", 4},
                                           ChangeCase{"99.5", "100", "100.0   TL=20.0", 5}),
                         ChangeName);

// Two changes in a row: the second update covers exactly what the first
// wrote, and the spaces the redraw left stay.
TEST_F(ThermopanelTest, SuccessiveUpdatesCoverEachOther) {
  config().temperature = "9.5";
  TypeSetpoints(Sec(2), "30", "20");
  LcdSample longer, shorter_again;
  SenseAt(Sec(8), 10.0);
  SampleAt(Sec(14), &longer);
  SenseAt(Sec(14), 9.0);
  SampleAt(Sec(20), &shorter_again);
  keys().At(Sec(21), "0");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(longer.line2, Line("10.0  TL=20.0"));
  EXPECT_EQ(shorter_again.line2, Line("9.0   TL=20.0"));
}

}  // namespace
}  // namespace thermotest
