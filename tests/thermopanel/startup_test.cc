// SPDX-License-Identifier: MIT
// Start-up, the first monitoring pass, the menu and the end.
#include <gtest/gtest.h>

#include "tests/thermopanel/thermopanel_run.h"

namespace thermotest {
namespace {

TEST_F(ThermopanelTest, StartUpWaitsThenTheFirstPassDrawsBothLines) {
  LcdSample first_look, after_first_pass;
  std::uint64_t transactions_at_first_look = 0;
  keyboard().At(0, [&] {
    first_look = Sample();
    transactions_at_first_look = board().thermometer().state().transactions;
  });
  SampleAt(Sec(4), &after_first_pass);
  keys().At(Sec(5), "0");
  ASSERT_EQ(Run(), 0);

  // Nothing of the LCD written yet but LCDInit's six instructions (three
  // function sets, display on, entry mode, clear), and only the
  // configuration and the start of conversion sent to the DS1620.
  EXPECT_EQ(first_look.t_us, kFirstPassUs);
  EXPECT_EQ(first_look.instructions, 6u);
  EXPECT_EQ(first_look.characters, 0u);
  EXPECT_EQ(first_look.line1, Line(""));
  EXPECT_EQ(first_look.line2, Line(""));
  EXPECT_EQ(transactions_at_first_look, 2u);
  EXPECT_EQ(board().thermometer().config() & 0x03, 0);  // continuous, no CPU
  EXPECT_TRUE(board().thermometer().state().converting);

  const std::string th = CelsiusText(board().thermometer().state().th);
  const std::string tl = CelsiusText(board().thermometer().state().tl);
  EXPECT_EQ(after_first_pass.line1, Line("Temp    TH=" + th));
  EXPECT_EQ(after_first_pass.line2, Line("23.5    TL=" + tl));
  // Temperature update (line 2 and 4 characters), then the full redraw
  // (clear, 11 + TH characters, line 2, 4 + 4 spaces + 3 + TL characters).
  EXPECT_EQ(after_first_pass.instructions, 6u + 3u);
  EXPECT_EQ(after_first_pass.characters, 4u + 11u + th.size() + 4u + 4u + 3u + tl.size());

  // The first pass: the three reads, the update (line 2, the temperature's
  // 4 characters) and the redraw (clear, "Temp    TH=" and TH, line 2, the
  // temperature, 4 spaces, "TL=" and TL); then passes that write nothing.
  using testsupport::kLcdByteMs;
  using testsupport::kLcdClearMs;
  using testsupport::kLcdLine2Ms;
  const std::uint64_t update_ms = kLcdLine2Ms + 4 * kLcdByteMs;
  const std::uint64_t redraw_ms =
      kLcdClearMs + kLcdLine2Ms + (11 + th.size() + 4 + 4 + 3 + tl.size()) * kLcdByteMs;
  const auto& polls = last_polls();
  ASSERT_GE(polls.size(), 4u);
  EXPECT_EQ(polls[0], kFirstPassUs);
  EXPECT_EQ(polls[1] - polls[0], Ms(testsupport::kQuietPassMs + update_ms + redraw_ms));
  EXPECT_EQ(polls[2] - polls[1], kQuietPassUs);
  EXPECT_EQ(polls[3] - polls[2], kQuietPassUs);
}

TEST_F(ThermopanelTest, QuitAtTheFirstMenuStillWritesTheHyphens) {
  keys().At(0, "0");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(board().lcd().VisibleCodes(0), Line(""));
  EXPECT_EQ(board().lcd().VisibleCodes(1), Line("---- "));
  EXPECT_EQ(board().thermometer().state().transactions, 2u);  // no pass ran
  EXPECT_EQ(Count(out(), kMenu), 1);
}

TEST_F(ThermopanelTest, QuitKeepsLineOneAndTheEndOfLineTwo) {
  TypeSetpoints(Sec(2), "30", "20");
  keys().At(Sec(8), "0");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(board().lcd().VisibleCodes(0), Line("Temp    TH=30.0"));
  EXPECT_EQ(board().lcd().VisibleCodes(1), Line("----    TL=20.0"));
}

TEST_F(ThermopanelTest, MenuIsPrintedAgainAfterEveryKey) {
  keys().At(Sec(2), "x").At(Sec(3), "3").At(Sec(4), "4").At(Sec(5), "0");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Count(out(), kMenu), 4);
}

TEST_F(ThermopanelTest, EndOfInputAtTheMenuQuits) {
  keys().At(Sec(3), "3");  // then the input ends
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(board().lcd().VisibleCodes(1).substr(0, 5), "---- ");
}

// A function or Alt key is two keys: 0, which only prints the menu again,
// then its scan code, which acts as the key of that code when it is 0x30 to
// 0x34 (Alt+B, N, M, comma, period on a US layout).
TEST_F(ThermopanelTest, TwoCodeKeysAreDispatchedTwice) {
  keys().At(Sec(2), "\x1bn").At(Sec(3), "30\n");  // Alt+N: 0, 0x31 = "1"
  keys().At(Sec(5), "\x1b.");                     // Alt+.: 0, 0x34 = "4"
  keys().At(Sec(7), "\x1bOP");                    // F1: 0, 0x3B
  LcdSample shown;
  SampleAt(Sec(9), &shown);
  keys().At(Sec(10),
            "\x1b"
            "b");  // Alt+B: 0, 0x30 = "0"
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(board().thermometer().state().th, 60);
  EXPECT_EQ(shown.line1, Line("Temp    TH=86.0"));
  EXPECT_EQ(Count(out(), kMenu), 1 + 2 + 2 + 2 + 1);
  EXPECT_EQ(board().lcd().VisibleCodes(1).substr(0, 5), "---- ");
}

}  // namespace
}  // namespace thermotest
