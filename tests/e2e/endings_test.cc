// SPDX-License-Identifier: MIT
// However a program is ended from outside, as a script, a service manager or
// an impatient person would end it, under a pseudo-terminal and on pipes:
// the terminal's settings come back as they were, the LPTSIM_DUMP snapshot
// is valid JSON, and the status is the signal's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"
#include "tests/support/snapshot.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testsupport::PipeSession;
using testsupport::PtySession;

constexpr auto kWait = 30s;  // generous: CI machines may be loaded

constexpr const char kTimeoutOnPipes[] = "timeout --preserve-status -s TERM 1 \"$P\" </dev/zero";

// timeout signals its child, then, not run in the foreground, the child's
// whole process group: two SIGTERMs. Under a terminal it must run in the
// foreground to leave the program the terminal.
constexpr const char kTimeoutOnTerminal[] =
    "timeout --foreground --preserve-status -s TERM 2 \"$P\"";
constexpr const char kPlain[] = "\"$P\"";
constexpr const char kIntoHead[] =
    "bash -c '\"$P\" | head -c 10 >/dev/null; exit ${PIPESTATUS[0]}'";
// The waveform outgrows 3 KiB within seconds; the snapshot stays below. The
// waveform then stops with its message, and the program runs on.
constexpr const char kFileSizeLimit[] = "bash -c 'ulimit -f 3; exec \"$P\"'";

// How the program is ended. The command runs as `sh -c "exec COMMAND"`,
// with $P the program; the test then does what `act` says.
enum class Act {
  kNothing,                      // the command ends it by itself (timeout)
  kTwoSigterms,                  // two SIGTERMs back to back, as timeout and systemd send them
  kHangUp,                       // the terminal closes (on pipes: SIGHUP from outside)
  kCtrlCInEntry,                 // SIGINT while a number is half typed
  kKeysToReprint,                // keys that make the program print its menu again
  kWaveformFullThenTwoSigterms,  // once the waveform has outgrown the file-size limit and
                                 // stopped, two SIGTERMs
};

struct Ending {
  std::string name;
  const char* program;
  bool terminal;        // under a pseudo-terminal, else on pipes
  const char* command;  // for sh -c; $P is the program
  Act act;
  int signal;                    // what the status must tell
  const char* typed_first = "";  // before the act (marquee: "2" to scroll)
};

void PrintTo(const Ending& e, std::ostream* os) {
  *os << e.name;
}

// The number entry and what its prompt says.
const char* EntryKey(const std::string& program) {
  return program == "thermopanel" ? "1" : "5";
}
const char* EntryPrompt(const std::string& program) {
  return program == "thermopanel" ? "High setpoint" : "Enter scrolling rate";
}

// The status names sig: killed by it, or a shell or timeout that passed it
// on as 128+n.
::testing::AssertionResult EndedBy(int status, int sig) {
  if (status == -1) return ::testing::AssertionFailure() << "did not end";
  if (WIFSIGNALED(status) && WTERMSIG(status) == sig) return ::testing::AssertionSuccess();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "status " << status << " (" << (WIFSIGNALED(status) ? "signal " : "exit ")
         << (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status)) << "), not signal "
         << sig;
}

// The menu shows where the test reads: not through head, nor with keys
// from /dev/zero redrawing it all the time.
bool MenuVisible(const Ending& e) {
  return e.command != kIntoHead && e.command != kTimeoutOnPipes;
}

// Writes text to the program's input; false when the program is gone. The
// test's SIGPIPE is held off for the write only, so the programs it starts
// keep the default.
bool WriteQuietly(int fd, const char* text) {
  sigset_t pipe_only, before;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &before);
  const std::size_t n = std::strlen(text);
  const bool wrote = write(fd, text, n) == static_cast<ssize_t>(n);
  const timespec no_wait{};
  if (!wrote) sigtimedwait(&pipe_only, nullptr, &no_wait);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return wrote;
}

class Endings : public ::testing::TestWithParam<Ending> {
 protected:
  std::vector<std::string> Environment() const {
    return {"LPT_BACKEND=sim",      "LPTSIM_EEPROM=none",     "LPTSIM_VIEW=none",
            "LPTSIM_DUMP=" + dump_, "LPTSIM_TRACE=" + trace_, "P=" + Program()};
  }
  std::string Program() const { return testsupport::BinaryPath(GetParam().program); }
  std::string Script() const { return std::string("read go; exec ") + GetParam().command; }
  void ExpectSnapshot() const {
    std::string why;
    EXPECT_TRUE(testsupport::ReadSnapshot(dump_, &why)) << why;
  }

  testsupport::TempDir dir_;
  std::string dump_ = dir_.File("dump.json");
  std::string trace_ = dir_.File("pins.vcd");
};

// What the test does to the program, the same under a terminal and on
// pipes: type keys, wait for text, let time pass, signal it, hang up.
struct Person {
  std::function<bool(const char*)> type;  // false when the program is gone
  std::function<bool(const char*)> wait_for;
  std::function<void(std::chrono::milliseconds)> pass;
  std::function<void(int)> signal;
  std::function<void()> hang_up;  // under a terminal: it closes; on pipes: SIGHUP
  std::function<bool(const char*)> wait_for_complaint;  // text on standard error
};

// Everything after "go": up to the moment the program is left to end.
void Play(const Ending& e, const Person& p) {
  if (MenuVisible(e)) {
    ASSERT_TRUE(p.wait_for("Choice"));
  } else if (e.command == kIntoHead) {
    p.pass(1s);  // the menu went to head
  }
  if (e.command != kTimeoutOnPipes) {  // that one reads /dev/zero, a key on every read
    ASSERT_TRUE(p.type(e.typed_first));
    p.pass(300ms);
  }
  switch (e.act) {
    case Act::kNothing:
      break;
    case Act::kTwoSigterms:
      p.signal(SIGTERM);
      p.signal(SIGTERM);
      break;
    case Act::kWaveformFullThenTwoSigterms:
      ASSERT_TRUE(p.wait_for_complaint("File too large; the waveform stops here"));
      p.pass(300ms);  // the program runs on
      p.signal(SIGTERM);
      p.signal(SIGTERM);
      break;
    case Act::kHangUp:
      p.hang_up();
      break;
    case Act::kCtrlCInEntry:
      ASSERT_TRUE(p.type(EntryKey(e.program)));
      ASSERT_TRUE(p.wait_for(EntryPrompt(e.program)));
      ASSERT_TRUE(p.type("2"));
      p.pass(200ms);
      p.signal(SIGINT);
      break;
    case Act::kKeysToReprint:
      for (int i = 0; i < 5 && p.type("9"); ++i) p.pass(100ms);  // the program may go
      break;
  }
}

TEST_P(Endings, TerminalStatusAndSnapshotHold) {
  const Ending& e = GetParam();
  int status = -1;
  if (e.terminal) {
    PtySession::Options o;
    o.args = {"-c", Script()};
    o.env = Environment();
    PtySession s("/bin/sh", o);
    // Settings a fresh pseudo-terminal does not have, so that "given back"
    // cannot pass for "set to the defaults"; the shell waits for "go" in
    // them.
    termios t{};
    ASSERT_EQ(tcgetattr(s.master_fd(), &t), 0);
    t.c_cc[VERASE] = 0x08;
    t.c_lflag &= ~static_cast<tcflag_t>(ECHOKE);
    ASSERT_EQ(tcsetattr(s.master_fd(), TCSANOW, &t), 0);
    const std::string before = s.SttySettings();
    s.Type("go\n");
    const Person person{
        [&](const char* keys) {
          s.Type(keys);
          return true;
        },
        [&](const char* text) { return s.WaitFor(text, kWait); },
        [&](std::chrono::milliseconds ms) { s.Pump(ms); },
        // Ctrl-C is typed, so that the terminal sends SIGINT.
        [&](int sig) {
          if (sig == SIGINT) {
            s.Type("\x03");
          } else {
            s.SendSignal(sig);
          }
        },
        [&] { close(s.master_fd()); },  // the kernel sends SIGHUP
        [&](const char* text) { return s.WaitFor(text, kWait); },
    };
    Play(e, person);
    status = s.WaitExit(kWait);
    if (e.act != Act::kHangUp) {
      EXPECT_EQ(s.SttySettings(), before);
    }
    if (HasFatalFailure()) ADD_FAILURE() << s.Output();
  } else {
    int input[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    PipeSession::Options o;
    o.args = {"-c", Script()};
    o.env = Environment();
    o.input = input[0];
    PipeSession s("/bin/sh", o);
    close(input[0]);
    ASSERT_TRUE(WriteQuietly(input[1], "go\n"));
    const Person person{
        [&](const char* keys) { return WriteQuietly(input[1], keys); },
        [&](const char* text) { return s.WaitFor(text, kWait); },
        [&](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); },
        [&](int sig) { s.SendSignal(sig); },
        [&] { s.SendSignal(SIGHUP); },
        [&](const char* text) {
          const auto end = std::chrono::steady_clock::now() + kWait;
          while (s.Errors().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= end) return false;
            s.WaitFor("\x01", 100ms);  // reads both outputs meanwhile
          }
          return true;
        },
    };
    Play(e, person);
    status = s.WaitExit(kWait);
    close(input[1]);
    if (HasFatalFailure()) ADD_FAILURE() << s.Output() << s.Errors();
  }
  EXPECT_TRUE(EndedBy(status, e.signal));
  ExpectSnapshot();
}

// Every ending for one program; scroll: what makes it write to the
// waveform all the time (marquee scrolls on "2").
std::vector<Ending> EndingsOf(const char* program, const char* scroll) {
  struct Way {
    const char* name;
    bool terminal;
    const char* command;
    Act act;
    int signal;
  };
  const Way ways[] = {
      {"timeout_terminal", true, kTimeoutOnTerminal, Act::kNothing, SIGTERM},
      {"timeout_pipes", false, kTimeoutOnPipes, Act::kNothing, SIGTERM},
      {"two_sigterms_terminal", true, kPlain, Act::kTwoSigterms, SIGTERM},
      {"two_sigterms_pipes", false, kPlain, Act::kTwoSigterms, SIGTERM},
      {"terminal_closes", true, kPlain, Act::kHangUp, SIGHUP},
      {"sighup_pipes", false, kPlain, Act::kHangUp, SIGHUP},
      {"ctrl_c_in_entry_terminal", true, kPlain, Act::kCtrlCInEntry, SIGINT},
      {"sigint_in_entry_pipes", false, kPlain, Act::kCtrlCInEntry, SIGINT},
      {"into_head_terminal", true, kIntoHead, Act::kKeysToReprint, SIGPIPE},
      {"into_head_pipes", false, kIntoHead, Act::kKeysToReprint, SIGPIPE},
      {"file_size_limit_terminal", true, kFileSizeLimit, Act::kWaveformFullThenTwoSigterms,
       SIGTERM},
      {"file_size_limit_pipes", false, kFileSizeLimit, Act::kWaveformFullThenTwoSigterms, SIGTERM},
  };
  std::vector<Ending> out;
  for (const Way& w : ways) {
    out.push_back(Ending{std::string(program) + "_" + w.name, program, w.terminal, w.command, w.act,
                         w.signal, w.command == kFileSizeLimit ? scroll : ""});
  }
  return out;
}

std::vector<Ending> BothPrograms() {
  std::vector<Ending> all = EndingsOf("thermopanel", "");
  for (Ending& e : EndingsOf("marquee", "2")) all.push_back(std::move(e));
  return all;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Endings, ::testing::ValuesIn(BothPrograms()),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                           return info.param.name;
                         });

}  // namespace
