// SPDX-License-Identifier: MIT
// The console's readers on a scripted keyboard and the virtual clock: keys
// and numbers taken from one stream in order, escape sequences, the end of
// input, and cgets' editing as the screen shows it.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/key_stream.h"
#include "console/number_reader.h"
#include "console/pending_line.h"
#include "host/clock.h"
#include "host/program_name.h"
#include "host/screen_events.h"
#include "tests/console/scan_checks.h"
#include "tests/support/scoped_term.h"
#include "tests/support/scripted_keys.h"

namespace {

using consoletest::ReadsNoNumber;
using consoletest::ReadsNumber;
using testsupport::ScriptedKeys;

constexpr std::uint64_t kSecond = 1000000;

class ConsoleScripted : public ::testing::Test {
 protected:
  void SetUp() override { host::UseVirtualClock(); }
  void TearDown() override { console::SetKeyStream(std::make_unique<ScriptedKeys>()); }

  // Puts an empty script (a ScriptedKeys of type Keys) on the console, for
  // the test to fill before its first call: the console keeps it, the test
  // keeps a view.
  template <class Keys = ScriptedKeys>
  ScriptedKeys& Arrivals() {
    auto keys = std::make_unique<Keys>();
    keys_ = keys.get();
    console::SetKeyStream(std::move(keys));
    return *keys_;
  }
  ScriptedKeys& Typed(const std::string& bytes) { return Arrivals().At(0, bytes); }

  // cgets with the limit the programs use, and what it echoed.
  std::string Cgets(int limit, std::string* echo) {
    char buf[260] = {};
    buf[0] = static_cast<char>(limit);
    ::testing::internal::CaptureStdout();
    char* text = cgets(buf);
    std::fflush(stdout);
    *echo = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(text, buf + 2);
    EXPECT_EQ(static_cast<unsigned char>(buf[1]), std::strlen(text))
        << "count and zero byte disagree";
    return std::string(text, static_cast<unsigned char>(buf[1]));
  }

  // ScanFloat read want, and the screen showed shown meanwhile.
  static ::testing::AssertionResult ReadsShowing(float want, const std::string& shown) {
    ::testing::internal::CaptureStdout();
    const ::testing::AssertionResult read = ReadsNumber(want);
    std::fflush(stdout);
    const std::string screen = ::testing::internal::GetCapturedStdout();
    if (!read) return read;
    if (screen != shown) {
      return ::testing::AssertionFailure()
             << "the screen showed \"" << screen << "\", not \"" << shown << "\"";
    }
    return ::testing::AssertionSuccess();
  }

  ScriptedKeys* keys_ = nullptr;
};

// --- keys ----------------------------------------------------------------

TEST_F(ConsoleScripted, KbhitNeverWaitsAndConsumesNothing) {
  Arrivals().At(2 * kSecond, "x");
  EXPECT_EQ(kbhit(), 0);
  EXPECT_EQ(kbhit(), 0);
  EXPECT_EQ(host::NowMicros(), 0u) << "kbhit waited";
  host::AdvanceVirtualClock(2 * kSecond);
  EXPECT_NE(kbhit(), 0);
  EXPECT_NE(kbhit(), 0);
  EXPECT_EQ(getch(), 'x');
}

TEST_F(ConsoleScripted, GetchWaitsForTheNextKey) {
  Arrivals().At(3 * kSecond, "q");
  EXPECT_EQ(getch(), 'q');
  EXPECT_EQ(host::NowMicros(), 3 * kSecond);
}

TEST_F(ConsoleScripted, FunctionKeyIsTwoResults) {
  Typed(
      "\x1b[A\x1bOP\x1b[24~\x1b"
      "b7");
  const int want[] = {0, 0x48, 0, 0x3B, 0, 0x86, 0, 0x30, '7'};
  for (int w : want) {
    EXPECT_NE(kbhit(), 0);
    EXPECT_EQ(getch(), w);
  }
}

TEST_F(ConsoleScripted, LoneEscapeIsDecidedAfterTheWait) {
  Arrivals().At(0, "\x1b").At(5 * kSecond, "1");
  EXPECT_EQ(kbhit(), 0) << "an ESC alone may still start a sequence";
  host::AdvanceVirtualClock(console::kEscapeWaitMs * 1000);
  EXPECT_NE(kbhit(), 0);
  EXPECT_EQ(getch(), 0x1B);
  EXPECT_EQ(getch(), '1');
}

TEST_F(ConsoleScripted, GetchDecidesLoneEscapeAfterWaiting) {
  Arrivals().At(0, "\x1b").At(5 * kSecond, "[A");
  EXPECT_EQ(getch(), 0x1B);
  EXPECT_LT(host::NowMicros(), 5 * kSecond) << "getch waited past the escape wait";
  EXPECT_EQ(getch(), '[');
  EXPECT_EQ(getch(), 'A');
}

TEST_F(ConsoleScripted, SequenceSplitWithinTheWaitIsOneKey) {
  Arrivals().At(0, "\x1b[").At(20000, "1;5C");
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), 0x74);  // Ctrl+Right
}

TEST_F(ConsoleScripted, UnknownSequenceNeverReachesTheMenu) {
  Typed("\x1b[99~\x1b[?1;2c\x1b[200~2");
  EXPECT_NE(kbhit(), 0);
  EXPECT_EQ(getch(), '2');
}

// Replies of the terminal in control strings (OSC, DCS, ...), whole or split
// by the reads, are nobody's keys: not even "q" or Enter inside them.
TEST_F(ConsoleScripted, ControlStringRepliesNeverReachTheMenu) {
  Arrivals()
      .At(0, "\x1b]0;q\r\x07\x1b]11;rgb:0000/0000/0000\x1b\\\x1bP1$r0m\x1b\\")
      .At(10, "\x1b]l window q")
      .At(20000, "title\x1b")
      .At(40000, "\\2");
  EXPECT_EQ(getch(), '2');
}

// A program that looks for keys only between passes of its work, as
// thermopanel's monitoring (111 ms) and marquee's scroll steps do: keys
// taken in its loop "while (!kbhit()) pass; getch();", up to the key k
// (the last one each script sends: after it the input ends, which reads as
// the key 0 forever).
std::vector<int> KeysBetweenPasses(std::uint64_t pass_us, int passes) {
  std::vector<int> keys;
  for (int i = 0; i < passes; ++i) {
    while (kbhit() != 0) {
      keys.push_back(getch());
      if (keys.back() == 'k' || keys.size() > 64) return keys;
    }
    host::AdvanceVirtualClock(pass_us);
  }
  return keys;
}

// A reply split at any point, its rest arriving while the program is busy
// with a pass, never reaches the menu: the wait counts only while the
// program looks. An introducer followed by keys that are no reply gives
// the Alt key and those keys, split anywhere alike.
TEST_F(ConsoleScripted, SequencesSplitAcrossAPassOfWork) {
  struct Split {
    const char* what;
    std::string bytes;
    std::vector<int> keys;
  };
  const Split cases[] = {
      {"OSC 11 colour reply", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\", {}},
      {"OSC 4 colour reply ended by BEL", "\x1b]4;1;rgb:cdcd/0000/0000\x07", {}},
      {"DECRQSS reply", "\x1bP1$r0;1m\x1b\\", {}},
      {"title report", "\x1b]lthermopanel\x1b\\", {}},
      {"Ctrl+Right", "\x1b[1;5C", {0, 0x74}},
      {"Alt+] and digits", "\x1b]550\n", {0, 0x1B, '5', '5', '0', '\n'}},
      {"Alt+Shift+P and a key", "\x1bPq", {0, 0x19, 'q'}},
      {"Alt+_ and a key", "\x1b_x", {0, 0x82, 'x'}},
  };
  for (const Split& c : cases) {
    std::vector<int> want = c.keys;
    want.push_back('k');
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
      for (const std::uint64_t gap_us : {5000u, 20000u}) {
        const std::uint64_t t0 = host::NowMicros();
        Arrivals()
            .At(t0, c.bytes.substr(0, split))
            .At(t0 + gap_us, c.bytes.substr(split))
            .At(t0 + kSecond, "k");
        EXPECT_EQ(KeysBetweenPasses(111000, 12), want)
            << c.what << ", split at " << split << ", rest after " << gap_us << " us";
      }
    }
  }
}

// A reply far longer than one read (4096 bytes) costs what it weighs: what
// has arrived of it is swallowed in one go, so a key typed after it is seen
// at the first look, not a read per pass later. None of it is a key; a
// reply whose rest has not come yet is swallowed as far as it has come.
TEST_F(ConsoleScripted, ALongReplyIsSwallowedInOneGo) {
  const std::size_t mb = 1 << 20;
  struct Case {
    const char* what;
    std::string reply;
  };
  const Case cases[] = {
      {"OSC 11 reply of 1 MiB", "\x1b]11;rgb:" + std::string(mb, 'f') + "\x07"},
      {"DCS reply of 10 MiB", "\x1bP1+r" + std::string(10 * mb, '6') + "\x1b\\"},
      {"overlong CSI sequence of 1 MiB", "\x1b[" + std::string(mb, '1') + "~"},
  };
  for (const Case& c : cases) {
    Typed(c.reply + "k");
    EXPECT_NE(kbhit(), 0) << c.what << ": the key after the reply is there at the first look";
    EXPECT_EQ(getch(), 'k') << c.what;
    EXPECT_EQ(keys_->unread(), 0u) << c.what;

    // Half of it now, the rest and the key a second later.
    const std::uint64_t t0 = host::NowMicros();
    Arrivals()
        .At(t0, c.reply.substr(0, c.reply.size() / 2))
        .At(t0 + kSecond, c.reply.substr(c.reply.size() / 2) + "k");
    EXPECT_EQ(kbhit(), 0) << c.what;
    EXPECT_EQ(keys_->unread(), c.reply.size() - c.reply.size() / 2 + 1)
        << c.what << ": what had arrived was read at the first look";
    host::AdvanceVirtualClock(kSecond);
    EXPECT_NE(kbhit(), 0) << c.what;
    EXPECT_EQ(getch(), 'k') << c.what;
  }
}

TEST_F(ConsoleScripted, AStringLeftOpenEndsAfterTheWait) {
  Arrivals().At(0, "\x1b]0;no end").At(5 * kSecond, "q");
  EXPECT_EQ(kbhit(), 0);
  host::AdvanceVirtualClock(console::kEscapeWaitMs * 1000);
  EXPECT_EQ(kbhit(), 0) << "the wait ends the string, and no key has come";
  EXPECT_EQ(getch(), 'q');
  EXPECT_EQ(host::NowMicros(), 5 * kSecond);
}

TEST_F(ConsoleScripted, AStringCutShortByTheEndOfInputIsNoKey) {
  Typed("\x1b]0;q");
  EXPECT_EQ(getch(), '0') << "the end of input, not the string's q";
  EXPECT_NE(kbhit(), 0);
}

// A sequence too long to be a key, split across reads: none of its
// parameter digits become keys.
TEST_F(ConsoleScripted, AnOverlongSequenceNeverReachesTheMenu) {
  Arrivals()
      .At(0, "\x1b[" + std::string(console::kMaxSequenceBody + 100, '1'))
      .At(10, std::string(5000, '2'))
      .At(20, "3~q");
  EXPECT_EQ(getch(), 'q');
}

TEST_F(ConsoleScripted, UnknownSequenceAloneIsNoKey) {
  Arrivals().At(0, "\x1b[99~").At(kSecond, "z");
  EXPECT_EQ(kbhit(), 0);
}

TEST_F(ConsoleScripted, EndOfInputReadsAsKeyZeroForever) {
  Typed("7");
  EXPECT_EQ(getch(), '7');
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(kbhit(), 0);
    EXPECT_EQ(getch(), '0');
  }
}

TEST_F(ConsoleScripted, EndOfInputInsideASequence) {
  Typed("\x1b[1;5");
  EXPECT_EQ(getch(), '0') << "a sequence cut short by the end is swallowed";
  EXPECT_NE(kbhit(), 0);
}

TEST_F(ConsoleScripted, WaitForKeyWaitsUntilTheKeyArrives) {
  Arrivals().At(7 * kSecond, "k");
  console::WaitForKey();
  EXPECT_EQ(host::NowMicros(), 7 * kSecond);
  EXPECT_NE(kbhit(), 0);
  EXPECT_EQ(getch(), 'k');
}

TEST_F(ConsoleScripted, WaitForKeyReturnsAtTheEndOfInput) {
  Arrivals();
  console::WaitForKey();
  EXPECT_EQ(getch(), '0');
}

TEST_F(ConsoleScripted, WaitForKeyPastALoneEscape) {
  Arrivals().At(0, "\x1b").At(9 * kSecond, "x");
  console::WaitForKey();
  EXPECT_LT(host::NowMicros(), 9 * kSecond);
  EXPECT_EQ(getch(), 0x1B);
}

// --- numbers and keys from one stream --------------------------------------

TEST_F(ConsoleScripted, RestOfTheLineServesTheNextNumberNotTheKeys) {
  Typed("12.5 -3\nx");
  ASSERT_TRUE(ReadsNumber(12.5f));
  EXPECT_NE(kbhit(), 0);
  EXPECT_EQ(getch(), 'x') << "getch saw text the number reader left pending";
  ASSERT_TRUE(ReadsNumber(-3.0f));
}

TEST_F(ConsoleScripted, KeysTakenByGetchAreNotNumbers) {
  Arrivals().At(0, "1").After(kSecond, "25\n").After(kSecond, "0");
  EXPECT_EQ(getch(), '1');
  ASSERT_TRUE(ReadsNumber(25.0f));
  EXPECT_EQ(getch(), '0');
  EXPECT_NE(keys_->unread(), 1u);
}

TEST_F(ConsoleScripted, BlankLinesAreSkippedUntilANumber) {
  Arrivals().At(0, "\n").After(kSecond, "   \n").After(kSecond, "\t42\n");
  ASSERT_TRUE(ReadsNumber(42.0f));
  EXPECT_EQ(host::NowMicros(), 2 * kSecond);
}

TEST_F(ConsoleScripted, NotANumberLeavesTheTextPendingUntilDiscarded) {
  Typed("abc 5\n42\nk");
  EXPECT_TRUE(ReadsNoNumber(0));
  EXPECT_TRUE(ReadsNoNumber(0)) << "the text stays pending";
  console::DiscardPendingLine();
  ASSERT_TRUE(ReadsNumber(42.0f));
  console::DiscardPendingLine();
  console::DiscardPendingLine();  // nothing pending: no effect, no wait
  EXPECT_EQ(getch(), 'k');
}

// A number entry takes in its line and no more: the input after it stays in
// the stream (here 100000 menu keys), not in the program's memory.
TEST_F(ConsoleScripted, ANumberEntryReadsNoFurtherThanItsLine) {
  const std::size_t keys = 100000;
  Typed("25\n" + std::string(keys, 'x'));
  ASSERT_TRUE(ReadsNumber(25.0f));
  EXPECT_GE(keys_->unread(), keys - console::kMaxLineBytes);
  for (std::size_t i = 0; i < keys; ++i) ASSERT_EQ(getch(), 'x') << i;
  EXPECT_EQ(keys_->unread(), 0u);
}

// What follows a number on its line stays pending for the next entry,
// however long the line: runs of blanks cost nothing, numbers are kept at
// any length, other text up to kMaxPendingBytes; beyond the bound the rest of
// that line is dropped with one line on standard error. None of the line is
// ever a key: after each entry the next key is the one on the next line.
TEST_F(ConsoleScripted, TextAfterANumberStaysPendingHoweverLongItsLine) {
  const std::size_t bound = console::kMaxPendingBytes;
  const std::string big = "1" + std::string(6000, '0');
  const std::string dropped = std::string(host::ProgramName()) +
                              ": an input line longer than 4096 characters (runs of blanks "
                              "counting as one): the rest of it was dropped\n";
  struct Case {
    std::string what;
    std::string line;            // after the key '1', before the key '2' on the next line
    std::vector<float> numbers;  // the entries that follow, one after each key
    bool no_number_after;        // then an entry that meets text that is no number
    bool said_dropped;
  };
  const Case cases[] = {
      {"5000 blanks between two numbers",
       " 30 " + std::string(5000, ' ') + " 5\n",
       {30, 5},
       false,
       false},
      {"a million blanks and tabs",
       "30" + std::string(1000000, ' ') + std::string(1000000, '\t') + "5 \t\n",
       {30, 5},
       false,
       false},
      {"10000 blanks before the first number",
       std::string(10000, ' ') + "7 8\n",
       {7, 8},
       false,
       false},
      {"a number of 6001 digits after one",
       "30 " + big + " 5\n",
       {30, std::strtof(big.c_str(), nullptr), 5},
       false,
       false},
      {"text up to the bound", "30 " + std::string(bound - 3, 'x') + "\n", {30}, true, false},
      {"text past the bound", "30 " + std::string(bound - 2, 'x') + " 5\n", {30}, true, true},
      {"ten million bytes of text", "30 " + std::string(10000000, 'x') + " 5\n", {30}, true, true},
      {"text past the bound, then CR LF",
       "30 " + std::string(2 * bound, 'x') + "\r\n",
       {30},
       true,
       true},
  };
  for (const Case& c : cases) {
    Typed("1" + c.line + "2k");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(getch(), '1') << c.what;
    ASSERT_TRUE(ReadsNumber(c.numbers[0])) << c.what;
    EXPECT_NE(kbhit(), 0) << c.what;
    EXPECT_EQ(getch(), '2') << c.what << ": a key of the number's line reached the menu";
    for (std::size_t i = 1; i < c.numbers.size(); ++i) {
      EXPECT_TRUE(ReadsNumber(c.numbers[i])) << c.what;
    }
    if (c.no_number_after) {
      EXPECT_TRUE(ReadsNoNumber(0)) << c.what;
      console::DiscardPendingLine();
    }
    EXPECT_EQ(getch(), 'k') << c.what;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said_dropped ? dropped : "") << c.what;
  }
}

// The number reader's value for a text: the C library's strtof on the
// whole of it (glibc reads any length, correctly rounded).
float LibraryValue(const std::string& number) {
  return std::strtof(number.c_str(), nullptr);
}

// No number is split by the bound of the pending text: the blanks before
// it do not count against the bound, and a number longer than the bound is
// read whole, to the value of its whole text.
TEST_F(ConsoleScripted, ANumberIsNeverSplitByTheLineBound) {
  const std::size_t bound = console::kMaxLineBytes;
  const std::string zeros(6000, '0');
  const std::string halfway =
      "1.000000059604644775390625";  // 1 + 2^-24, between 1 and its next float
  struct Entry {
    std::string what;
    std::string text;
    std::vector<float> numbers;  // read in order, then the key k
  };
  std::vector<Entry> entries;
  for (std::size_t blanks : {bound - 3, bound - 2, bound - 1, bound, bound + 1, 2 * bound - 1,
                             2 * bound, 3 * bound + 7}) {
    entries.push_back(
        {std::to_string(blanks) + " blanks, then 30", std::string(blanks, ' ') + "30\n", {30.0f}});
    entries.push_back({"7, " + std::to_string(blanks) + " blanks, then 123456",
                       "7" + std::string(blanks, ' ') + "123456\n",
                       {7.0f, 123456.0f}});
    entries.push_back({"tabs, " + std::to_string(blanks) + " blanks, -2.5e1",
                       std::string(blanks, '\t') + "-2.5e1 8\n",
                       {-25.0f, 8.0f}});
  }
  const std::string digits = [] {
    std::string d;
    for (int i = 0; i < 1000; ++i) d += "123456789";
    return d;
  }();
  const std::string long_numbers[] = {
      "1" + zeros,                      // an infinity
      "-1" + zeros,                     // its negative
      "0." + zeros + "1",               // too small: 0
      "1" + zeros + "e-6000",           // 1
      "0." + zeros + "25e6001",         // 2.5
      "+3" + zeros + ".5e-6000",        // 3
      digits + "e-8991",                // 1.2345679
      "." + digits + "E+1",             // 1.2345679
      halfway + zeros,                  // exactly halfway: to even, 1
      halfway + zeros + "1",            // just above: the next float
      "-" + zeros + "." + zeros + "4",  // -0
  };
  for (const std::string& n : long_numbers) {
    entries.push_back({"a number of " + std::to_string(n.size()) + " bytes: " + n.substr(0, 12),
                       n + "\n",
                       {LibraryValue(n)}});
    entries.push_back({"the same after blanks, with a number after it",
                       std::string(bound - 5, ' ') + n + " 42\n",
                       {LibraryValue(n), 42.0f}});
  }
  for (const Entry& e : entries) {
    Typed(e.text + "k");
    for (float want : e.numbers) {
      EXPECT_TRUE(ReadsNumber(want)) << e.what;
    }
    console::DiscardPendingLine();
    EXPECT_EQ(getch(), 'k') << e.what;
  }
  EXPECT_EQ(LibraryValue(halfway + zeros), 1.0f) << "the oracle itself";
  EXPECT_EQ(LibraryValue(halfway + zeros + "1"), std::nextafter(1.0f, 2.0f)) << "the oracle itself";
}

// What follows a long number on its line stays pending as it would after a
// short one: the start of an exponent without digits, and the text after.
TEST_F(ConsoleScripted, TheRestOfALongNumbersLineStaysPending) {
  const std::string big = "1" + std::string(6000, '0');
  Typed(big + "e+x 5\n" + big + ".25" + std::string(6000, '0') + "ex\nk");
  EXPECT_TRUE(ReadsNumber(LibraryValue(big)));
  EXPECT_TRUE(ReadsNoNumber(0)) << "\"e+x\" stays pending";
  console::DiscardPendingLine();
  EXPECT_TRUE(ReadsNumber(LibraryValue(big + ".25")));
  EXPECT_TRUE(ReadsNoNumber(0)) << "\"ex\" stays pending";
  console::DiscardPendingLine();
  // A long zero: what follows it ("." then digits, "e" then digits) is a
  // number of its own or none, never more of the zero.
  const std::string zeros(6000, '0');
  Typed("0." + zeros + ".5 -" + zeros + "e" + std::string(6000, '1') + "e-7\nk");
  EXPECT_TRUE(ReadsNumber(0.0f));
  EXPECT_TRUE(ReadsNumber(0.5f)) << "\".5\" after the long zero";
  EXPECT_TRUE(ReadsNumber(-0.0f));
  EXPECT_TRUE(ReadsNoNumber(0)) << "\"e-7\" stays pending";
  console::DiscardPendingLine();
  EXPECT_EQ(getch(), 'k');
}

TEST_F(ConsoleScripted, EndOfInputForTheNumberReader) {
  Typed("  \n \n");
  EXPECT_TRUE(ReadsNoNumber(EOF));
  EXPECT_TRUE(ReadsNoNumber(EOF));
  EXPECT_EQ(getch(), '0');
}

TEST_F(ConsoleScripted, LastLineWithoutLineEnd) {
  Typed("8.25");
  ASSERT_TRUE(ReadsNumber(8.25f));
  EXPECT_TRUE(ReadsNoNumber(EOF));
}

TEST_F(ConsoleScripted, NumberReaderUsesLineModeAndGivesKeyModeBack) {
  Arrivals().At(0, "a").After(kSecond, "5\n");
  EXPECT_EQ(getch(), 'a');
  EXPECT_FALSE(keys_->line_mode());
  ASSERT_TRUE(ReadsNumber(5.0f));
  EXPECT_FALSE(keys_->line_mode()) << "key mode not given back after the entry";
}

TEST_F(ConsoleScripted, CrLfEndsOneNumberLine) {
  Typed("abc\r\n9\r\n");
  EXPECT_TRUE(ReadsNoNumber(0));
  console::DiscardPendingLine();
  ASSERT_TRUE(ReadsNumber(9.0f));
  console::DiscardPendingLine();
  EXPECT_EQ(getch(), '0') << "a line end leaked to the keys";
}

// A keyboard behind a terminal: what it sends in key mode was never echoed.
class TerminalKeys : public ScriptedKeys {
 public:
  bool IsTerminal() const override { return true; }
};

TEST_F(ConsoleScripted, KeysTypedAheadOfAnEntryAreShownOnATerminal) {
  Arrivals<TerminalKeys>().At(0, "125").After(kSecond, "\n").After(kSecond, "31\n");
  EXPECT_EQ(getch(), '1');
  ASSERT_TRUE(ReadsShowing(25.0f, "25")) << "the system echoes only the rest";
  ASSERT_TRUE(ReadsShowing(31.0f, "")) << "read in line mode: echoed by the system";
}

TEST_F(ConsoleScripted, WholeLineTypedAheadIsShownWithItsLineEnd) {
  Arrivals<TerminalKeys>().At(0, "2-40\r7");
  EXPECT_EQ(getch(), '2');
  ASSERT_TRUE(ReadsShowing(-40.0f, "-40\n"));
  EXPECT_EQ(getch(), '7');
}

TEST_F(ConsoleScripted, KeysTypedAheadOfAnEntryGetTheSystemsLineEditing) {
  // "1", then a burst: "12x", three Backspaces, "30", Enter, "2", "4",
  // Ctrl-U, "-5", Enter; all of it read in key mode, before line mode.
  Arrivals<TerminalKeys>().At(0,
                              "112x\x7f\x08\x7f"
                              "30\r2"
                              "4\x15-5\r");
  EXPECT_EQ(getch(), '1');
  ASSERT_TRUE(ReadsShowing(30.0f, "30\n")) << "Backspace typed ahead was not applied";
  EXPECT_EQ(getch(), '2');
  ASSERT_TRUE(ReadsShowing(-5.0f, "-5\n")) << "Ctrl-U typed ahead was not applied";
}

TEST_F(ConsoleScripted, NothingIsShownForAPipe) {
  Typed("1-40\n");
  EXPECT_EQ(getch(), '1');
  ASSERT_TRUE(ReadsShowing(-40.0f, ""));
}

// --- cgets -----------------------------------------------------------------

TEST_F(ConsoleScripted, CgetsEchoesAndErases) {
  Typed(
      "ab\x7f"
      "c\x08\x08\x08x\x1b[Dyz\r");
  std::string echo;
  EXPECT_EQ(Cgets(41, &echo), "yz");
  EXPECT_EQ(echo, "ab\b \bc\b \b\b \bx\b \byz");
}

TEST_F(ConsoleScripted, CgetsIgnoresOtherFunctionKeysWhole) {
  Typed(
      "a\x1b[B\x1b[6~\x1bOQ\x1b"
      "b\r");  // Down, PgDn (0x51), F2, Alt+B (0x30)
  std::string echo;
  EXPECT_EQ(Cgets(41, &echo), "a");
  EXPECT_EQ(echo, "a");
}

TEST_F(ConsoleScripted, CgetsStoresFortyOfFortyOne) {
  const std::string typed(45, 'w');
  Typed(typed +
        "\x7f"
        "e\n");
  std::string echo;
  const std::string want = std::string(39, 'w') + "e";
  EXPECT_EQ(Cgets(41, &echo), want);
  EXPECT_EQ(echo, std::string(40, 'w') + "\b \be");
}

TEST_F(ConsoleScripted, CgetsEmptyLineAndControlCharacters) {
  // ESC before a control character is the Escape key itself.
  Typed("\r\x01\x1b\x02\t\r");
  std::string echo;
  EXPECT_EQ(Cgets(41, &echo), "");
  EXPECT_EQ(echo, "");
  EXPECT_EQ(Cgets(41, &echo), "\x01\x1b\x02\t");
  EXPECT_EQ(echo, "\x01\x1b\x02\t");
}

TEST_F(ConsoleScripted, CgetsCrLfIsOneEnter) {
  Typed("hi\r\nK");
  std::string echo;
  EXPECT_EQ(Cgets(41, &echo), "hi");
  EXPECT_EQ(getch(), 'K');
}

TEST_F(ConsoleScripted, CgetsAtTheEndOfInputKeepsWhatWasTyped) {
  Typed("half");
  std::string echo;
  EXPECT_EQ(Cgets(41, &echo), "half");
  EXPECT_EQ(Cgets(41, &echo), "");
}

// --- output ------------------------------------------------------------------

int g_cleared = 0;

// Writes "menu", clears the screen and puts 'x' with standard output on fd;
// the screen-cleared announcements are counted in g_cleared.
void WriteMenuAndClear(int fd) {
  g_cleared = 0;
  host::OnScreenCleared([](void*) { ++g_cleared; }, nullptr);
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  dup2(fd, STDOUT_FILENO);
  std::printf("menu");
  clrscr();
  EXPECT_EQ(putch('x'), 'x');
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  host::OnScreenCleared(nullptr, nullptr);
}

// On a terminal, clrscr sends what the terminal named by TERM clears the
// screen with (the codes from the terminals' manuals: xterm's control
// sequences, the VT52's ESC H and ESC J, the VT100's ESC [ H ESC [ J, whose
// terminfo entry adds a padding delay that is not sent); a terminal that has
// none, and a TERM that names none, get a line end instead. The terminal
// turns "\n" into CR LF.
TEST_F(ConsoleScripted, ClrscrHomesClearsAndAnnouncesItOnATerminal) {
  struct Case {
    const char* term;  // nullptr: unset
    const char* sent;
  };
  const Case cases[] = {
      {"xterm", "menu\x1b[H\x1b[2Jx"}, {"vt52", "menu\x1bH\x1bJx"},
      {"vt100", "menu\x1b[H\x1b[Jx"},  {"dumb", "menu\r\nx"},
      {nullptr, "menu\r\nx"},          {"no-such-terminal-here", "menu\r\nx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term != nullptr ? c.term : "TERM unset");
    testsupport::ScopedTerm term(c.term);
    g_cleared = 0;
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    WriteMenuAndClear(slave);
    close(slave);
    char buf[64];
    const ssize_t n = read(master, buf, sizeof buf);
    close(master);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), c.sent);
    EXPECT_EQ(g_cleared, 1);
  }
}

TEST_F(ConsoleScripted, ClrscrWritesNothingOnAPipeButStillAnnouncesIt) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  WriteMenuAndClear(fds[1]);
  close(fds[1]);
  char buf[64];
  const ssize_t n = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), "menux");
  EXPECT_EQ(g_cleared, 1) << "the panel on a terminal of its own still redraws";
}

}  // namespace
