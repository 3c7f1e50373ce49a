// SPDX-License-Identifier: MIT
// The scroll-rate prompt: which entries end it, what rate follows, and what
// happens to input that is not a number or that ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/marquee/marquee_run.h"

namespace marqueetest {
namespace {

using testsupport::ScriptedKeys;

const std::string kReport = "\nCurrent scroll rate = ";
const std::string kPrompt = "\nEnter scrolling rate (10-1000mS, 0 to quit) ";

// The rates reported by each "5", and how many prompts each entry printed.
struct Entries {
  std::vector<int> reported;
  std::vector<int> prompts;
};

Entries Parse(const std::string& out) {
  Entries e;
  for (auto at = out.find(kReport); at != std::string::npos;) {
    const auto number = at + kReport.size();
    e.reported.push_back(std::stoi(out.substr(number)));
    EXPECT_EQ(out.compare(out.find_first_not_of("-0123456789", number), 3, " mS"), 0);
    const auto next = out.find(kReport, number);
    e.prompts.push_back(Count(out.substr(number, next - number), kPrompt));
    at = next;
  }
  return e;
}

struct RateCase {
  const char* name;
  std::vector<std::string> lines;  // typed at the first prompt, one second apart
  int prompts;                     // prompts that first entry prints
  int rate;                        // the rate the next "5" reports
};

void PrintTo(const RateCase& c, std::ostream* os) {
  *os << c.name;
}

class MarqueeRate : public ::testing::TestWithParam<RateCase> {};

// "5", the lines, then "5" again to see the rate and "0" to keep it.
TEST_P(MarqueeRate, EntryGivesRate) {
  const RateCase& c = GetParam();
  ScriptedKeys keys;
  keys.At(Ms(1000), "5");
  std::uint64_t t = Ms(2000);
  for (const std::string& line : c.lines) {
    keys.At(t, line);
    t += Ms(1000);
  }
  keys.At(t, "5").At(t + Ms(1000), "0\n").At(t + Ms(2000), "9");
  Outcome run = RunMarquee(std::move(keys));
  EXPECT_EQ(run.status, 0);
  Entries e = Parse(run.out);
  ASSERT_EQ(e.reported.size(), 2u);
  EXPECT_EQ(e.reported[0], 200) << "the rate at start";
  EXPECT_EQ(e.prompts[0], c.prompts);
  EXPECT_EQ(e.reported[1], c.rate);
  EXPECT_EQ(e.prompts[1], 1);
  EXPECT_TRUE(run.violations.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Entries, MarqueeRate,
    ::testing::Values(
        RateCase{"LowerBound", {"10\n"}, 1, 10}, RateCase{"UpperBound", {"1000\n"}, 1, 1000},
        RateCase{"JustBelow", {"9.99\n", "20\n"}, 2, 20},
        RateCase{"JustAbove", {"1000.5\n", "20\n"}, 2, 20},
        RateCase{"TruncatesLow", {"10.9\n"}, 1, 10},
        RateCase{"TruncatesHigh", {"999.99\n"}, 1, 999}, RateCase{"Zero", {"0\n"}, 1, 200},
        RateCase{"ZeroPointZero", {"0.0\n"}, 1, 200}, RateCase{"MinusZero", {"-0\n"}, 1, 200},
        RateCase{"RoundsToUpperBound", {"1000.00001\n"}, 1, 1000},
        RateCase{"UnderflowsToZero", {"1e-50\n"}, 1, 200},
        RateCase{"OverflowsToInfinity", {"1e40\n", "20\n"}, 2, 20},
        RateCase{"Negative", {"-20\n", "20\n"}, 2, 20},
        RateCase{"LeadingBlanks", {"   75\n"}, 1, 75},
        RateCase{"EmptyLinesSkipped", {"\n", "\n", "30\n"}, 1, 30},
        RateCase{"TwoNumbersOneLine", {"5 40\n"}, 2, 40},
        // Denormals (2^-149 up to below 2^-126) are neither 0 nor in range.
        RateCase{"SmallestDenormal", {"1.4e-45\n", "20\n"}, 2, 20},
        RateCase{"LargestDenormal", {"1.1754942e-38\n", "20\n"}, 2, 20},
        RateCase{"NegativeDenormal", {"-1e-40\n", "20\n"}, 2, 20},
        // Not-a-number compares false with everything.
        RateCase{"NaN", {"nan\n", "-nan\n", "20\n"}, 3, 20},
        // Not a number at all: the line goes, the prompt waits for the next.
        RateCase{"Word", {"fast\n", "20\n"}, 2, 20},
        RateCase{"WordBeforeNumber", {"x 25\n", "30\n"}, 2, 30},
        RateCase{"NumberBeforeWord", {"5 x 25\n", "30\n"}, 3, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarqueeRateEntry, SecondNumberOnALineFeedsTheNextEntry) {
  // "20 30": 20 is accepted; 30 stays pending and answers the next entry at
  // once, without waiting for the keyboard.
  Outcome run = RunMarquee(ScriptedKeys()
                               .At(Ms(1000), "5")
                               .At(Ms(2000), "20 30\n")
                               .At(Ms(3000), "5")
                               .At(Ms(4000), "5")
                               .At(Ms(5000), "0\n")
                               .At(Ms(6000), "9"));
  Entries e = Parse(run.out);
  EXPECT_EQ(e.reported, (std::vector<int>{200, 20, 30}));
  EXPECT_EQ(e.prompts, (std::vector<int>{1, 1, 1}));
}

TEST(MarqueeRateEntry, EndOfInputKeepsTheRateAndQuits) {
  // A word, then the end of input: the prompt comes once more, the rate stays,
  // and the menu's own end of input quits.
  Outcome run = RunMarquee(ScriptedKeys().At(Ms(1000), "5").At(Ms(2000), "fast\n"));
  EXPECT_EQ(run.status, 0);
  Entries e = Parse(run.out);
  ASSERT_EQ(e.reported.size(), 1u);
  EXPECT_EQ(e.prompts[0], 2);
  const auto last_prompt = run.out.rfind(kPrompt);
  EXPECT_NE(run.out.find("0. Quit\n\nChoice: ", last_prompt), std::string::npos)
      << "the menu is shown again before the program quits";
  EXPECT_EQ(run.end.line1, Padded(""));
}

TEST(MarqueeRateEntry, EndOfInputAtTheFirstPrompt) {
  Outcome run = RunMarquee(ScriptedKeys().At(Ms(1000), "5"));
  EXPECT_EQ(run.status, 0);
  Entries e = Parse(run.out);
  EXPECT_EQ(e.prompts, (std::vector<int>{1}));
}

TEST(MarqueeRateEntry, NewRateAppliesToTheScrollAlreadyRunning) {
  // Scrolling left at 200 ms; "5" stops the steps while the prompt waits, and
  // 30 takes effect from the next pause: steps of 34 ms, still to the left.
  Outcome run = RunMarquee(
      ScriptedKeys().At(Ms(1000), "2").At(Ms(1100), "5").At(Ms(2000), "30\n").At(Ms(3000), "9"));
  std::vector<const Sample*> after;
  for (const Sample& s : run.samples) {
    if (s.t_us >= Ms(2000) && s.t_us < Ms(3000)) after.push_back(&s);
  }
  ASSERT_GE(after.size(), 10u);
  EXPECT_EQ(after[0]->shift, 1) << "one step before the key was seen";
  for (std::size_t k = 1; k < after.size(); ++k) {
    EXPECT_EQ(after[k]->t_us - after[k - 1]->t_us, Ms(34));
    EXPECT_EQ(after[k]->shift, after[k - 1]->shift + 1);
  }
}

}  // namespace
}  // namespace marqueetest
