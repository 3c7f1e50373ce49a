// SPDX-License-Identifier: MIT
// The menu: its text, its keys, and keys it has no action for.
#include <gtest/gtest.h>

#include <string>

#include "tests/marquee/marquee_run.h"

namespace marqueetest {
namespace {

using testsupport::ScriptedKeys;

const std::string kMenu =
    "PC CONTROLLED LCD DEMONSTRATION\n-------------------------------\n1. Enter LCD display text\n"
    "2. Scroll text left\n3. Scroll text right\n4. Stop scrolling\n5. Set scroll rate\n0. Quit\n"
    "\nChoice: ";

TEST(MarqueeMenu, MenuIsPrintedOnceAndTheEndOfInputQuits) {
  Outcome run = RunMarquee(ScriptedKeys());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Count(run.out, kMenu), 1);
  ASSERT_GE(run.out.size(), kMenu.size());
  EXPECT_EQ(run.out.substr(run.out.size() - kMenu.size()), kMenu)
      << "nothing is printed after the menu, the console is not cleared at the end";
  EXPECT_TRUE(run.violations.empty());
}

TEST(MarqueeMenu, QuitKeyClearsTheLcd) {
  Outcome run = RunMarquee(ScriptedKeys().At(Ms(1000), "0").At(Ms(2000), "2"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Count(run.out, kMenu), 1);
  EXPECT_EQ(run.end.line1, Padded(""));
  EXPECT_EQ(run.end.shift, 0);
  EXPECT_EQ(run.end.t_us, Ms(1000 + 6)) << "the clear's 6 ms, and no steps after the key";
}

TEST(MarqueeMenu, TextPromptShowsTheRuler) {
  Outcome run = RunMarquee(ScriptedKeys().At(Ms(1000), "1").At(Ms(2000), "Hi\r"));
  const std::string prompt =
      kMenu + "\nEnter new text (blank line to quit)\n---------|---------|---------|---------|\n";
  EXPECT_NE(run.out.find(prompt + "Hi"), std::string::npos);
  EXPECT_EQ(Count(run.out, kMenu), 2);
}

TEST(MarqueeMenu, RatePromptText) {
  Outcome run = RunMarquee(ScriptedKeys().At(Ms(1000), "5").At(Ms(2000), "0\n"));
  EXPECT_NE(run.out.find(kMenu + "\nCurrent scroll rate = 200 mS"
                                 "\nEnter scrolling rate (10-1000mS, 0 to quit) "),
            std::string::npos);
}

TEST(MarqueeMenu, KeysWithoutActionRedrawTheMenuAndScrollingGoesOn) {
  // Scrolling left from 1000 ms at 204 ms a step; three keys without an
  // action come in between.
  const std::uint64_t step = Ms(204);
  Outcome run = RunMarquee(ScriptedKeys()
                               .At(Ms(1000), "2")
                               .At(Ms(1000) + 2 * step + Ms(10), "x")
                               .At(Ms(1000) + 4 * step + Ms(10), "6")
                               .At(Ms(1000) + 6 * step + Ms(10), " ")
                               .At(Ms(1000) + 10 * step + Ms(10), "9"));
  EXPECT_EQ(Count(run.out, kMenu), 6);
  int expected = 0;
  for (const Sample& s : run.samples) {
    if (s.t_us < Ms(1000)) continue;
    const std::uint64_t k = (s.t_us - Ms(1000)) / step;
    EXPECT_EQ(s.t_us, Ms(1000) + k * step) << "steps keep their period";
    EXPECT_EQ(s.shift, static_cast<int>(k));
    expected = static_cast<int>(k);
  }
  EXPECT_GE(expected, 10);
  EXPECT_TRUE(run.violations.empty());
}

// A function, cursor or Alt key reaches the menu as two keys: 0, which only
// redraws, and its scan code, which acts as whatever menu key it equals. The
// terminal sends Alt+M as ESC m (scan code 0x32, the code of "2"), Alt+B as
// ESC b (0x30, "0") and F1 as ESC O P (0x3B, no action).
TEST(MarqueeMenu, TwoCodeKeyWhoseScanCodeIsTwoScrollsLeft) {
  const std::uint64_t step = Ms(204);
  Outcome run =
      RunMarquee(ScriptedKeys().At(Ms(1000), "\x1bm").At(Ms(1000) + 5 * step + Ms(10), "9"));
  EXPECT_EQ(Count(run.out, kMenu), 4) << "start, the 0, the 0x32, the 9";
  EXPECT_EQ(At(run, Ms(1000) + 3 * step).shift, 3);
  EXPECT_TRUE(run.violations.empty());
}

TEST(MarqueeMenu, TwoCodeKeyWhoseScanCodeIsZeroQuits) {
  Outcome run = RunMarquee(ScriptedKeys()
                               .At(Ms(1000),
                                   "\x1b"
                                   "b")
                               .At(Ms(2000), "2"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Count(run.out, kMenu), 2) << "start and the redraw after the 0";
  EXPECT_EQ(run.end.t_us, Ms(1000 + 6));
  EXPECT_EQ(run.end.line1, Padded(""));
}

// ESC ] is Alt+], two keys that only redraw; the keys after it in the same
// read are no terminal reply, and act: 5 asks for the rate, which "50" sets.
TEST(MarqueeMenu, AltBracketAndKeysAfterItInOneReadAllAct) {
  Outcome run =
      RunMarquee(ScriptedKeys().At(Ms(1000), "\x1b]550\n").At(Ms(2000), "5").At(Ms(3000), "0\n"));
  EXPECT_EQ(Count(run.out, kMenu), 5) << "start, the 0, the 0x1B, after each rate entry";
  EXPECT_NE(run.out.find("\nCurrent scroll rate = 50 mS"), std::string::npos);
}

TEST(MarqueeMenu, FunctionKeyRedrawsTwiceAndScrollingGoesOn) {
  const std::uint64_t step = Ms(204);
  Outcome run = RunMarquee(ScriptedKeys()
                               .At(Ms(1000), "3")
                               .At(Ms(1000) + 2 * step + Ms(10), "\x1bOP")
                               .At(Ms(1000) + 5 * step + Ms(10), "9"));
  EXPECT_EQ(Count(run.out, kMenu), 5) << "start, the 3, the 0, the 0x3B, the 9";
  EXPECT_EQ(At(run, Ms(1000) + 5 * step).shift, 35);
  EXPECT_TRUE(run.violations.empty());
}

}  // namespace
}  // namespace marqueetest
