// SPDX-License-Identifier: MIT
// marquee's options: the text as the menu's entry keeps it, the direction,
// the rate in the menu's range, and the one line that names a wrong option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lcd/lcd.h"
#include "marquee/command_line.h"
#include "tests/support/argv.h"

namespace {

// Checks how marquee's command line is parsed, by flattening each result into one string. Outcome
// runs ReadMarqueeOptions and returns the error, the word menu, or the text followed by direction,
// rate and port. Both tests walk a table of Case rows and compare that string, so a single
// comparison covers every part that was printed.
std::string Outcome(std::vector<std::string> words) {
  testsupport::Argv args("marquee", std::move(words));
  std::string error;
  const auto r = ReadMarqueeOptions(args.argc(), args.argv(), &error);
  if (!r) return "error: " + error;
  if (r->Menu()) return "menu";
  std::string out = "[" + r->text + "]";
  if (r->shift_instruction == kLcdShiftDisplayLeft) out += " left";
  if (r->shift_instruction == kLcdShiftDisplayRight) out += " right";
  // The rate is printed only with a direction, so a row without --scroll, such as [Hello], says
  // nothing about the rate held in the result.
  if (r->shift_instruction != 0) out += " " + std::to_string(r->rate);
  if (r->line.port_argument) out += std::string(" port ") + r->line.port_argument;
  return out;
}

// The arguments exclude the program name, which Outcome supplies; the expected string must match
// its format exactly, spaces included.
struct Case {
  std::vector<std::string> args;
  std::string outcome;
};

// Covers accepted input. Without --text, plain words such as /2 and x still lead to the menu. A
// missing --rate gives 200, and fractions are cut, not rounded: 999.99 becomes 999.
TEST(MarqueeOptions, TextDirectionAndRate) {
  // Ten digits, 26 small letters and four capitals make exactly 40 characters, the longest text
  // kept whole.
  const std::string forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
  const Case cases[] = {
      {{}, "menu"},
      {{"/2", "x"}, "menu"},
      {{"--text=Hello"}, "[Hello]"},
      {{"--text", "Two words", "/2"}, "[Two words] port /2"},
      {{"--text="}, "[]"},
      {{"--text=" + forty}, "[" + forty + "]"},
      {{"--text=" + forty + "EFG"}, "[" + forty + "]"},  // the 41st on are dropped
      {{"--text=a=b --c"}, "[a=b --c]"},
      {{"--text=x", "--scroll=left"}, "[x] left 200"},
      {{"--scroll=right", "--text=x", "--rate=10"}, "[x] right 10"},
      {{"--text=x", "--scroll", "left", "--rate", "1000"}, "[x] left 1000"},
      {{"--text=x", "--scroll=left", "--rate=10.9"}, "[x] left 10"},
      {{"--text=x", "--scroll=left", "--rate=999.99"}, "[x] left 999"},
      {{"--text=x", "--scroll=left", "--rate=1e2"}, "[x] left 100"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, and the trace names the arguments of the row
  // that failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(Outcome(c.args), c.outcome);
  }
}

// The range applies to the value before its fraction is cut: 1000.5 is refused although it would
// cut to 1000. A valid rate still fails without --scroll, as does --scroll without --text.
TEST(MarqueeOptions, BadValuesAndCombinationsNameTheOption) {
  const Case cases[] = {
      {{"--text=x", "--scroll=up"}, "error: --scroll=up: not left or right"},
      {{"--text=x", "--scroll=Left"}, "error: --scroll=Left: not left or right"},
      {{"--text=x", "--scroll=left", "--rate=abc"},
       "error: --rate=abc: not a rate from 10 to 1000 ms"},
      {{"--text=x", "--scroll=left", "--rate=9.99"},
       "error: --rate=9.99: not a rate from 10 to 1000 ms"},
      {{"--text=x", "--scroll=left", "--rate=1000.5"},
       "error: --rate=1000.5: not a rate from 10 to 1000 ms"},
      {{"--text=x", "--scroll=left", "--rate=0"}, "error: --rate=0: not a rate from 10 to 1000 ms"},
      {{"--text=x", "--scroll=left", "--rate=-20"},
       "error: --rate=-20: not a rate from 10 to 1000 ms"},
      {{"--text=x", "--scroll=left", "--rate=nan"},
       "error: --rate=nan: not a rate from 10 to 1000 ms"},
      {{"--text=x", "--scroll=left", "--rate=20ms"},
       "error: --rate=20ms: not a rate from 10 to 1000 ms"},
      {{"--text=x", "--rate=20"}, "error: --rate needs --scroll"},
      {{"--scroll=left"}, "error: --scroll needs --text"},
      {{"--text=a", "--text=b"}, "error: --text given twice"},
      {{"--text"}, "error: --text needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(Outcome(c.args), c.outcome);
  }
}

}  // namespace
