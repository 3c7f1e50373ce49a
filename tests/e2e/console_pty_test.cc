// SPDX-License-Identifier: MIT
// The console under a real pseudo-terminal, driven by console_probe: what
// the user sees while cgets edits, the number reader's line mode and pending
// text, keys unechoed, and the terminal's settings given back exactly on
// every way the program can end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <ostream>
#include <string>

#include "tests/support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using testsupport::PtySession;

class ConsolePty : public ::testing::Test {
 protected:
  void SetUp() override {
    // SIGQUIT and SIGSEGV would leave core files behind.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
  }

  // Starts the probe and gets past its handshake. The terminal is first
  // given settings a fresh pseudo-terminal does not have, so that "given
  // back" cannot be mistaken for "set to the defaults".
  void Start(const std::string& script) {
    PtySession::Options options;
    options.args = {script};
    session_ = std::make_unique<PtySession>(testsupport::BinaryPath("console_probe"), options);
    ASSERT_TRUE(session_->WaitFor("READY")) << session_->Output();
    termios t{};
    ASSERT_EQ(tcgetattr(session_->master_fd(), &t), 0);
    t.c_cc[VERASE] = 0x08;
    t.c_iflag ^= IUTF8;
    t.c_lflag &= ~static_cast<tcflag_t>(ECHOKE);
    ASSERT_EQ(tcsetattr(session_->master_fd(), TCSANOW, &t), 0);
    before_ = session_->SttySettings();
    session_->Type("go\n");
  }

  // Waits until the program has changed the terminal's settings.
  bool SettingsChanged() {
    for (int i = 0; i < 500; ++i) {
      if (session_->SttySettings() != before_) return true;
      session_->Pump(10ms);
    }
    return false;
  }

  PtySession& s() { return *session_; }

  std::unique_ptr<PtySession> session_;
  std::string before_;
};

// --- what the user sees ---------------------------------------------------

TEST_F(ConsolePty, CgetsEchoesAndErasesOnScreen) {
  Start("Rkc");  // kbhit first: key mode is set before anything is typed
  ASSERT_TRUE(s().WaitFor("[cgets]"));
  s().Type("abc");
  ASSERT_TRUE(s().WaitFor("abc"));
  s().Type(
      "\x7f"
      "d\x1b[Dx\x08\x1b[A\x1b[6~y");
  ASSERT_TRUE(s().WaitFor("y"));
  s().Pump(100ms);
  EXPECT_EQ(s().screen().Row(3), "[cgets]aby") << s().screen().Text();
  s().Type("\r");
  ASSERT_TRUE(s().WaitFor("line=3:[aby]")) << s().Output();
  EXPECT_EQ(s().WaitExit(), 0);
}

TEST_F(ConsolePty, CgetsStopsAtFortyCharacters) {
  Start("Rkc");  // kbhit first: key mode is set before anything is typed
  ASSERT_TRUE(s().WaitFor("[cgets]"));
  const std::string forty = "0123456789abcdefghijABCDEFGHIJ!@#$%^&*()";
  s().Type(forty + "KLMNO");
  ASSERT_TRUE(s().WaitFor(forty));
  s().Pump(200ms);
  EXPECT_EQ(s().screen().Row(3), "[cgets]" + forty) << "characters past the limit were shown";
  EXPECT_EQ(s().screen().bells(), 0) << "ignored without a sound";
  s().Type("\x7fZ\r");
  ASSERT_TRUE(s().WaitFor("line=40:[" + forty.substr(0, 39) + "Z]")) << s().Output();
  EXPECT_EQ(s().WaitExit(), 0);
}

TEST_F(ConsolePty, RestOfTheNumberLineServesTheNextReadWhileGetchWaits) {
  Start("Rffg");
  ASSERT_TRUE(s().WaitFor("[scan]"));
  s().Type("12.5 34\n");
  ASSERT_TRUE(s().WaitFor("scan=1 value=12.5")) << s().Output();
  ASSERT_TRUE(s().WaitFor("scan=1 value=34"))
      << "the second number did not come from the same line";
  EXPECT_TRUE(s().screen().Contains("12.5 34")) << "line mode echoes what is typed";
  ASSERT_TRUE(s().WaitFor("[getch]"));
  s().Pump(300ms);
  EXPECT_EQ(s().Output().find("key="), std::string::npos) << "getch did not wait for a key";
  s().Type("z");
  ASSERT_TRUE(s().WaitFor("key=122")) << s().Output();
  EXPECT_EQ(s().WaitExit(), 0);
  EXPECT_EQ(s().Output().find("zkey"), std::string::npos) << "a key was echoed";
  EXPECT_EQ(s().SttySettings(), before_);
}

TEST_F(ConsolePty, LineModeEditingBelongsToTheSystem) {
  Start("Rf");
  ASSERT_TRUE(s().WaitFor("[scan]"));
  s().Type(
      "19\x08"
      "7.5\n");  // the erase character set by the test: ^H
  ASSERT_TRUE(s().WaitFor("scan=1 value=17.5")) << s().Output();
  EXPECT_EQ(s().WaitExit(), 0);
}

TEST_F(ConsolePty, RefusedEntryIsDiscardedAndTheNextLineRead) {
  Start("Rffdf");
  ASSERT_TRUE(s().WaitFor("[scan]"));
  s().Type("abc 5\n");
  ASSERT_TRUE(s().WaitFor("scan=0 value=-1"));
  ASSERT_TRUE(s().WaitFor("scan=0 value=-1")) << "the text did not stay pending";
  ASSERT_TRUE(s().WaitFor("discarded"));
  s().Type("-40\n");
  ASSERT_TRUE(s().WaitFor("scan=1 value=-40")) << s().Output();
  EXPECT_EQ(s().WaitExit(), 0);
}

TEST_F(ConsolePty, PromptIsVisibleWhileTheProgramPolls) {
  Start("RP");
  ASSERT_TRUE(s().WaitFor("Choice: ")) << "standard output held the prompt back";
  s().Type("5");
  ASSERT_TRUE(s().WaitFor("key=53"));
  EXPECT_EQ(s().WaitExit(), 0);
}

TEST_F(ConsolePty, TerminalKeysArriveAsPcCodes) {
  Start("Rgggggg");
  s().Type("\x1b[A");
  ASSERT_TRUE(s().WaitFor("key=0\r"));
  ASSERT_TRUE(s().WaitFor("key=72\r"));
  s().Type(
      "\x1b"
      "b");
  ASSERT_TRUE(s().WaitFor("key=0\r"));
  ASSERT_TRUE(s().WaitFor("key=48\r"));
  s().Type("\x1b");  // Escape alone: decided after the short wait
  ASSERT_TRUE(s().WaitFor("key=27\r"));
  s().Type("\r");
  ASSERT_TRUE(s().WaitFor("key=13\r")) << "Enter reads as CR";
  EXPECT_EQ(s().WaitExit(), 0);
}

TEST_F(ConsolePty, CtrlZLeavesTheKeyModeWorking) {
  // Under the test the probe's process group has no shell to stop it for,
  // so Ctrl-Z must simply leave the program reading keys as before.
  Start("Rg");
  ASSERT_TRUE(SettingsChanged());
  s().Type("\x1a");
  s().Pump(200ms);
  s().Type("b");
  ASSERT_TRUE(s().WaitFor("key=98")) << s().Output();
  EXPECT_EQ(s().WaitExit(), 0);
  EXPECT_EQ(s().SttySettings(), before_);
}

// --- the terminal given back on every way out -------------------------------

struct WayOut {
  const char* name;
  const char* script;
  const char* marker;  // printed when the probe waits for its first key
  // When set: typed as that key, then the probe is awaited in line mode
  // (the number reader), printing "[scan]".
  const char* key_before_line_mode;
  const char* keys;  // typed to end it, or nullptr
  int signal;        // sent to end it, or 0
  int exit_status;   // when it exits normally
  int killed_by;     // when a signal ends it
};

void PrintTo(const WayOut& w, std::ostream* os) {
  *os << w.name;
}

class ConsolePtyWayOut : public ConsolePty, public ::testing::WithParamInterface<WayOut> {
 protected:
  // Line mode is the saved settings with canonical input and echo, which the
  // test's settings have: waits until they are back.
  bool InLineMode() {
    for (int i = 0; i < 500; ++i) {
      if (s().SttySettings() == before_) return true;
      s().Pump(10ms);
    }
    return false;
  }
};

TEST_P(ConsolePtyWayOut, SettingsIdenticalBeforeAndAfter) {
  const WayOut& w = GetParam();
  Start(w.script);
  ASSERT_TRUE(s().WaitFor(w.marker));
  ASSERT_TRUE(SettingsChanged()) << "the program never changed the terminal";
  if (w.key_before_line_mode != nullptr) {
    s().Type(w.key_before_line_mode);
    ASSERT_TRUE(s().WaitFor("[scan]"));
    ASSERT_TRUE(InLineMode());
  }
  if (w.keys != nullptr) s().Type(w.keys);
  if (w.signal != 0) s().SendSignal(w.signal);
  const int status = s().WaitExit();
  ASSERT_NE(status, -1) << "did not end: " << s().Output();
  if (w.killed_by != 0) {
    ASSERT_TRUE(WIFSIGNALED(status)) << s().Output();
    EXPECT_EQ(WTERMSIG(status), w.killed_by);
  } else {
    ASSERT_TRUE(WIFEXITED(status)) << s().Output();
    EXPECT_EQ(WEXITSTATUS(status), w.exit_status);
  }
  EXPECT_EQ(s().SttySettings(), before_);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, ConsolePtyWayOut,
    ::testing::Values(WayOut{"ReturnFromMain", "Rg", "[getch]", nullptr, "a", 0, 0, 0},
                      WayOut{"ReturnFromMainAfterLineMode", "Rgf", "[getch]", "a", "3\n", 0, 0, 0},
                      WayOut{"Exit", "Rgx", "[getch]", nullptr, "a", 0, 3, 0},
                      // Ctrl-D at the start of a line ends the input; the menu then reads "0".
                      WayOut{"EndOfInput", "Rgfl", "[getch]", "a", "\x04", 0, 0, 0},
                      WayOut{"CtrlC", "Rg", "[getch]", nullptr, "\x03", 0, 0, SIGINT},
                      WayOut{"CtrlBackslash", "Rg", "[getch]", nullptr, "\x1c", 0, 0, SIGQUIT},
                      WayOut{"Sigint", "Rg", "[getch]", nullptr, nullptr, SIGINT, 0, SIGINT},
                      WayOut{"Sigterm", "Rg", "[getch]", nullptr, nullptr, SIGTERM, 0, SIGTERM},
                      WayOut{"SigtermInLineMode", "Rgf", "[getch]", "a", nullptr, SIGTERM, 0,
                             SIGTERM},
                      WayOut{"Sighup", "Rg", "[getch]", nullptr, nullptr, SIGHUP, 0, SIGHUP},
                      WayOut{"Sigquit", "Rg", "[getch]", nullptr, nullptr, SIGQUIT, 0, SIGQUIT},
                      WayOut{"Sigsegv", "Rg", "[getch]", nullptr, nullptr, SIGSEGV, 0, SIGSEGV},
                      WayOut{"SigsegvWhileWaitingForAKey", "Rkw", "kbhit=0", nullptr, nullptr,
                             SIGSEGV, 0, SIGSEGV}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return std::string(info.param.name); });

}  // namespace
