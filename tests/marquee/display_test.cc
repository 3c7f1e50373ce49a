// SPDX-License-Identifier: MIT
// What marquee puts on the LCD: the start-up text, new text, stop, and the
// display shift that scrolls it, checked on the simulated HD44780.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/marquee/marquee_run.h"

namespace marqueetest {
namespace {

using testsupport::ScriptedKeys;

// The text has 31 characters, which is where the 31 in the checks of address and character count
// comes from.
const std::string kStart = "PC controlled LCD demonstration";

// One step of the default rate: the 4 ms of the shift instruction's write and
// the 200 ms pause.
constexpr std::uint64_t kStep = Ms(204);

// The shifts the window took from time `from` on, each change once.
std::vector<int> Shifts(const Outcome& run, std::uint64_t from) {
  // Only neighbouring repeats are dropped, so samples in which something else changed add nothing,
  // while a shift that comes back later is listed again.
  std::vector<int> shifts;
  for (const Sample& s : run.samples) {
    if (s.t_us < from) continue;
    if (shifts.empty() || shifts.back() != s.shift) shifts.push_back(s.shift);
  }
  return shifts;
}

// `run.end` is the LCD after the program has quit, whereas the last of `run.samples` still shows
// the text from before the final clear. Tests look at the samples for content and call this for
// the end state.
void ExpectCleanEnd(const Outcome& run) {
  EXPECT_EQ(run.status, 0);
  // The message is evaluated only if the check fails, and then the list has an element, so front()
  // is not called on an empty one.
  EXPECT_TRUE(run.violations.empty()) << run.violations.front().what;
  // Quitting clears the display, which also undoes the shift.
  EXPECT_EQ(run.end.line1, Padded(""));
  EXPECT_EQ(run.end.shift, 0);
  EXPECT_EQ(run.end.address, 0);
}

// With no keys scripted the input ends at once, so the program shows its text and quits. After 31
// characters written from address 0 the cursor stands at 31.
TEST(MarqueeDisplay, StartUpShowsTheTextUnshiftedOnLineOne) {
  Outcome run = RunMarquee(ScriptedKeys());
  ASSERT_FALSE(run.samples.empty());
  const Sample& first = run.samples.front();
  EXPECT_GE(first.t_us, kStartupUs);
  EXPECT_EQ(first.line1, Padded(kStart));
  EXPECT_EQ(first.line2, Padded(""));
  EXPECT_EQ(first.visible1, kStart.substr(0, first.visible1.size()));
  EXPECT_EQ(first.shift, 0);
  EXPECT_EQ(first.address, 31);
  EXPECT_EQ(first.characters, 31u);
  ExpectCleanEnd(run);
}

// The typed line is the forty characters and a "#", which occurs nowhere else in them, so finding
// it in the output would mean that the 41st was echoed. The text fills line one exactly and needs
// no padding.
TEST(MarqueeDisplay, FortyCharactersAreTakenAndTheFortyFirstIgnored) {
  const std::string forty = "0123456789abcdefghijABCDEFGHIJ!@$%^&*()_";
  ASSERT_EQ(forty.size(), 40u);
  Outcome run = RunMarquee(ScriptedKeys()
                               .At(Ms(1000), "1")
                               .At(Ms(2000), forty + "#")
                               .At(Ms(3000), "\r")
                               .At(Ms(4000), "9"));
  ASSERT_FALSE(run.samples.empty());
  const Sample& last = run.samples.back();
  EXPECT_EQ(last.line1, forty);
  // In two-line mode the address counter runs from 0x27 on to 0x40.
  EXPECT_EQ(last.address, 0x40);
  EXPECT_EQ(last.line2, Padded(""));
  // Output before the ruler belongs to the start-up and the menu; searching from here on limits
  // both checks to the text entry and what follows.
  const auto ruler = run.out.find("---------|---------|---------|---------|\n");
  ASSERT_NE(ruler, std::string::npos);
  EXPECT_NE(run.out.find(forty, ruler), std::string::npos) << "typed characters are echoed";
  EXPECT_EQ(run.out.find('#', ruler), std::string::npos) << "the 41st is neither echoed nor stored";
  ExpectCleanEnd(run);
}

// Five blanks look the same as an empty line, so the address and the counters have to prove that
// they were written. The differences are taken against the state at 999 ms, just before the first
// key.
TEST(MarqueeDisplay, TextOfSpacesIsNewText) {
  Outcome run =
      RunMarquee(ScriptedKeys().At(Ms(1000), "1").At(Ms(2000), "     \r").At(Ms(3000), "9"));
  const Sample& before = At(run, Ms(999));
  const Sample& last = run.samples.back();
  EXPECT_EQ(last.line1, Padded(""));
  EXPECT_EQ(last.address, 5) << "five blanks written after the clear";
  EXPECT_EQ(last.characters - before.characters, 5u);
  EXPECT_EQ(last.instructions - before.instructions, 1u) << "one clear";
  ExpectCleanEnd(run);
}

// Rewriting the old text would leave line one looking the same. Only the unchanged instruction and
// character counts show that the LCD was not touched.
TEST(MarqueeDisplay, EmptyLineLeavesTextAndLcdAlone) {
  Outcome run = RunMarquee(ScriptedKeys().At(Ms(1000), "1").At(Ms(2000), "\r").At(Ms(3000), "9"));
  const Sample& before = At(run, Ms(999));
  const Sample& last = run.samples.back();
  EXPECT_EQ(last.line1, Padded(kStart));
  EXPECT_EQ(last.instructions, before.instructions);
  EXPECT_EQ(last.characters, before.characters);
  ExpectCleanEnd(run);
}

// DEL turns "Hellp" into "Hell", and "o wxy" makes it "Hello wxy". Backspace and the left arrow
// take off "y" and "x", and "orld" completes "Hello world". The escape \x7f ends before the "o"
// because that is no hex digit; a letter from a to f there would be read as part of it.
TEST(MarqueeDisplay, BackspaceAndLeftArrowEditTheText) {
  // DEL and Backspace erase, as does the left arrow (ESC [ D).
  Outcome run = RunMarquee(ScriptedKeys()
                               .At(Ms(1000), "1")
                               .At(Ms(2000), "Hellp\x7fo wxy\b\x1b[Dorld\r")
                               .At(Ms(3000), "9"));
  EXPECT_EQ(run.samples.back().line1, Padded("Hello world"));
  ExpectCleanEnd(run);
}

TEST(MarqueeDisplay, EndOfInputDuringTextEntryTakesWhatWasTyped) {
  // The line ends with the input; the three characters are written after a
  // clear, then the end of input quits.
  Outcome run = RunMarquee(ScriptedKeys().At(Ms(1000), "1").At(Ms(2000), "abc"));
  // Quitting has already cleared the line, but the character count runs on through a clear, so 31
  // + 3 still shows that "abc" was written.
  EXPECT_EQ(run.end.characters, 31u + 3u);
  ExpectCleanEnd(run);
}

TEST(MarqueeDisplay, NewTextWhileScrollingRestartsUnshiftedAtTheSameRate) {
  // Rate 50: a step is 54 ms. Scrolling starts at 1000 ms; "1" arrives during
  // the fourth step and is seen after it, at shift 4.
  Outcome run = RunMarquee(ScriptedKeys()
                               .At(Ms(500), "5")
                               .At(Ms(600), "50\n")
                               .At(Ms(1000), "2")
                               .At(Ms(1000 + 3 * 54 + 20), "1")
                               .At(Ms(2000), "Hello\r")
                               .At(Ms(3000), "9"));
  // The fourth step runs from 1162 to 1216 ms and "1" arrives at 1182 ms, so the step is finished
  // first and the shift reaches 4.
  EXPECT_EQ(At(run, Ms(1000 + 4 * 54)).shift, 4);
  // The text is written from 2000 ms: a clear (6 ms) and five characters.
  const std::uint64_t shown = Ms(2000 + 6 + 5 * 4);
  const Sample& fresh = At(run, shown);
  EXPECT_EQ(fresh.t_us, shown);
  EXPECT_EQ(fresh.line1, Padded("Hello"));
  EXPECT_EQ(fresh.shift, 0);
  for (int k = 1; k <= 10; ++k) {
    const Sample& s = At(run, shown + static_cast<std::uint64_t>(k) * Ms(54));
    // Checking the sample's own time as well shows that something changed exactly then. With the
    // shift alone, a step that came early would pass.
    EXPECT_EQ(s.t_us, shown + static_cast<std::uint64_t>(k) * Ms(54)) << "step " << k;
    EXPECT_EQ(s.shift, k) << "left, one position per step";
    EXPECT_EQ(s.line1, Padded("Hello"));
  }
  ExpectCleanEnd(run);
}

// Six steps left reach shift 6, then eight steps right pass 0 and wrap to 39 and 38, since a line
// is 40 positions long.
TEST(MarqueeDisplay, ReversalGoesOnFromTheCurrentShift) {
  // "3" arrives during the sixth left step and is seen after it.
  Outcome run = RunMarquee(ScriptedKeys()
                               .At(Ms(1000), "2")
                               .At(Ms(1000) + 5 * kStep + Ms(100), "3")
                               .At(Ms(1000) + 15 * kStep, "9"));
  const std::vector<int> want = {0, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 0, 39, 38};
  std::vector<int> got = Shifts(run, Ms(1000));
  ASSERT_GE(got.size(), want.size());
  // Anything after the fifteenth value is cut off, so the comparison does not depend on whether
  // one more step happens around the time of the quit key.
  got.resize(want.size());
  EXPECT_EQ(got, want);
  for (const Sample& s : run.samples) {
    EXPECT_EQ(s.line1, Padded(kStart)) << "a change of direction does not rewrite the text";
    EXPECT_EQ(s.characters, 31u);
  }
  ExpectCleanEnd(run);
}

// The text looks the same before and after, so the counters prove the rewrite. A clear of 6 ms and
// 31 characters of 4 ms end at about 1130 ms, well before the sample at 1500 ms.
TEST(MarqueeDisplay, StopWhenStillRewritesTheText) {
  Outcome run = RunMarquee(ScriptedKeys().At(Ms(1000), "4").At(Ms(2000), "9"));
  const Sample& before = At(run, Ms(999));
  const Sample& after = At(run, Ms(1500));
  EXPECT_EQ(after.instructions - before.instructions, 1u) << "one clear";
  EXPECT_EQ(after.characters - before.characters, 31u) << "the text written again";
  EXPECT_EQ(after.line1, Padded(kStart));
  EXPECT_EQ(after.address, 31);
  EXPECT_EQ(run.samples.back().instructions, after.instructions) << "no steps while still";
  ExpectCleanEnd(run);
}

// "4" arrives 50 ms into the third step, so that step still completes and the shift is 3 at 1612
// ms. The clear then undoes it, and equal instruction counts at 2500 ms and at the end show that
// no step followed.
TEST(MarqueeDisplay, StopWhileScrollingUndoesTheShiftAndEndsTheSteps) {
  Outcome run = RunMarquee(
      ScriptedKeys().At(Ms(1000), "2").At(Ms(1000) + 2 * kStep + Ms(50), "4").At(Ms(3000), "9"));
  EXPECT_EQ(At(run, Ms(1000) + 3 * kStep).shift, 3);
  const Sample& stopped = At(run, Ms(2500));
  EXPECT_EQ(stopped.shift, 0);
  EXPECT_EQ(stopped.line1, Padded(kStart));
  EXPECT_EQ(run.samples.back().instructions, stopped.instructions);
  EXPECT_EQ(run.samples.back().shift, 0);
  ExpectCleanEnd(run);
}

// Shift instructions come one per step, rate + 4 ms apart.
class MarqueePeriod : public ::testing::TestWithParam<int> {};

// For rate 10 a step is 14 ms. The quit key comes 1 ms after the twentieth step, so the run holds
// all the steps that are measured.
TEST_P(MarqueePeriod, ShiftsAreRatePlusFourMillisecondsApart) {
  const int rate = GetParam();
  const std::uint64_t step = Ms(static_cast<std::uint64_t>(rate) + 4);
  Outcome run = RunMarquee(ScriptedKeys()
                               .At(Ms(500), "5")
                               .At(Ms(600), std::to_string(rate) + "\n")
                               .At(Ms(1000), "3")
                               .At(Ms(1000) + 20 * step + Ms(1), "9"));
  std::vector<Sample> steps;
  for (const Sample& s : run.samples) {
    if (s.t_us >= Ms(1000) && s.t_us <= Ms(1000) + 20 * step) steps.push_back(s);
  }
  // Both ends of the window are included: the sample at 1000 ms, where scrolling begins, and the
  // 20 steps after it.
  ASSERT_EQ(steps.size(), 21u);
  for (std::size_t k = 1; k < steps.size(); ++k) {
    EXPECT_EQ(steps[k].t_us - steps[k - 1].t_us, step) << "step " << k;
    EXPECT_EQ(steps[k].instructions - steps[k - 1].instructions, 1u) << "step " << k;
    // Moving right counts down from 40, so the first step gives 39 and the twentieth gives 20.
    EXPECT_EQ(steps[k].shift, (40 - static_cast<int>(k)) % 40) << "right, one position per step";
  }
  ExpectCleanEnd(run);
}

INSTANTIATE_TEST_SUITE_P(Rates, MarqueePeriod, ::testing::Values(10, 200, 1000),
                         [](const auto& info) { return "Rate" + std::to_string(info.param); });

// 40 steps in either direction bring the window home.
class MarqueeFortySteps : public ::testing::TestWithParam<const char*> {};

// The window must be away from home after each of the first 39 steps and back after the fortieth.
// Exactly 40 instructions in between show that the steps alone brought it there, without a clear.
TEST_P(MarqueeFortySteps, BringTheWindowHome) {
  Outcome run =
      RunMarquee(ScriptedKeys().At(Ms(1000), GetParam()).At(Ms(1000) + 40 * kStep + Ms(100), "9"));
  for (int k = 1; k < 40; ++k) {
    EXPECT_NE(At(run, Ms(1000) + static_cast<std::uint64_t>(k) * kStep).shift, 0) << "step " << k;
  }
  const Sample& home = At(run, Ms(1000) + 40 * kStep);
  EXPECT_EQ(home.t_us, Ms(1000) + 40 * kStep);
  EXPECT_EQ(home.shift, 0);
  EXPECT_EQ(home.visible1, kStart.substr(0, home.visible1.size()));
  EXPECT_EQ(home.instructions - At(run, Ms(1000)).instructions, 40u);
  ExpectCleanEnd(run);
}

INSTANTIATE_TEST_SUITE_P(Directions, MarqueeFortySteps, ::testing::Values("2", "3"),
                         [](const auto& info) {
                           // The parameter is a C string, so it is turned into a std::string to
                           // compare its text and not its address. The names must differ, as
                           // GoogleTest does not accept duplicates within a suite.
                           return std::string(info.param) == "2" ? "Key2Left" : "Key3Right";
                         });

}  // namespace
}  // namespace marqueetest
