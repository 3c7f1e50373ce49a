// SPDX-License-Identifier: MIT
// The console's readers on a scripted keyboard and the virtual clock: keys
// and numbers taken from one stream in order, escape sequences, the end of
// input, and cgets' editing as the screen shows it.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/key_stream.h"
#include "console/number_reader.h"
#include "host/clock.h"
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

TEST_F(ConsoleScripted, AStringLeftOpenEndsAfterTheWait) {
  Arrivals().At(0, "\x1b]lno end").At(5 * kSecond, "q");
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

// A line longer than kMaxLineBytes is read as lines of that size: blanks
// are skipped across them, and a refused one is discarded piece by piece.
TEST_F(ConsoleScripted, ALineLongerThanTheBoundIsReadInPieces) {
  Typed(std::string(10000, ' ') + "7\n" + std::string(console::kMaxLineBytes + 10, 'x') + "\n5\n");
  ASSERT_TRUE(ReadsNumber(7.0f));
  EXPECT_TRUE(ReadsNoNumber(0));  // after 7's line end, the first kMaxLineBytes x
  console::DiscardPendingLine();
  EXPECT_TRUE(ReadsNoNumber(0));  // the last 10 x
  console::DiscardPendingLine();
  EXPECT_TRUE(ReadsNumber(5.0f));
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
