// SPDX-License-Identifier: MIT
// The ending signals: recorded by the handler, acted on by the next wait
// (delay, PollUnlessEnding) in normal context, the process then ended by
// the first signal recorded, whatever else comes meanwhile; a fault runs
// only the signal-safe hooks. Each case runs in a child, since its end is
// the process's.
#include "host/ending_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "host/clock.h"
#include "host/exit_hooks.h"
#include "tests/support/child_run.h"

namespace {

int g_pipe = -1;

void Note(char c) {
  (void)!write(g_pipe, &c, 1);
}

// The normal hook: also the moment more signals arrive.
void HookSendingMore() {
  Note('h');
  raise(SIGINT);
  raise(SIGTERM);
  Note(host::EndingSignal() == SIGHUP ? '=' : '!');
}
void FatalHook() {
  Note('f');
}

enum class Wait { kDelay, kPoll, kExit, kFault };

struct Case {
  const char* name;
  Wait wait;
  const char* notes;  // what the hooks and the child wrote
  int signal;         // it ends by
};

// Before the wait: 'r' when the signal was only recorded. After the wait
// (never reached when it ends the child): 'x'.
std::string RunChild(const Case& c, int* status) {
  return testsupport::RunInChild(
      [&](int fd) {
        g_pipe = fd;
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        host::UseVirtualClock();
        host::AtProgramEnd(HookSendingMore);
        host::AtFatalSignal(FatalHook);
        if (c.wait == Wait::kFault) raise(SIGSEGV);
        raise(SIGHUP);
        if (host::EndingSignal() == SIGHUP) Note('r');
        switch (c.wait) {
          case Wait::kDelay:
            delay(1);
            break;
          case Wait::kPoll: {
            // Would wait for ever: a pipe that nobody writes.
            int never[2];
            if (pipe(never) != 0) _exit(90);
            pollfd pfd{never[0], POLLIN, 0};
            host::PollUnlessEnding(&pfd, 1, -1);
            break;
          }
          case Wait::kExit:
            std::exit(0);
          case Wait::kFault:
            break;
        }
        Note('x');
      },
      status);
}

TEST(EndingSignals, RecordedThenEndedByTheNextWaitWithTheFirstSignal) {
  const Case cases[] = {
      {"delay", Wait::kDelay, "rh=", SIGHUP},
      {"poll that would wait for ever", Wait::kPoll, "rh=", SIGHUP},
      {"exit before any wait", Wait::kExit, "rh=", SIGHUP},
      {"fault", Wait::kFault, "f", SIGSEGV},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = 0;
    EXPECT_EQ(RunChild(c, &status), c.notes);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
  }
}

// A stop request (StopOnRequest) sent while a delay sleeps: the delay still
// runs its whole length, the request is there after it, and the program goes
// on to its own end. The other ending signals still end it.
struct StopCase {
  int signal;
  bool stops;  // asks to stop (else: ends the program by the signal)
};

TEST(EndingSignals, StopSignalsOnlyAskToStopAndCutNoDelayShort) {
  const StopCase cases[] = {
      {SIGTERM, true}, {SIGINT, true}, {SIGHUP, true}, {SIGQUIT, false}, {SIGUSR1, false}};
  for (const StopCase& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    int status = 0;
    const std::string notes = testsupport::RunInChild(
        [&](int fd) {
          g_pipe = fd;
          host::StopOnRequest();
          const pid_t self = getpid();
          const pid_t sender = fork();
          if (sender == 0) {
            usleep(30000);  // the delay below is asleep by then
            kill(self, c.signal);
            _exit(0);
          }
          const std::uint64_t before = host::MonotonicMillis();
          delay(300);
          const std::uint64_t slept = host::MonotonicMillis() - before;
          waitpid(sender, nullptr, 0);
          Note(slept >= 300 ? 'w' : 'c');  // whole wait, or cut short
          Note(host::StopRequested() == c.signal ? 's' : '-');
          Note(host::EndingSignal() == 0 ? 'n' : 'e');
        },
        &status);
    if (c.stops) {
      EXPECT_EQ(notes, "wsn");
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_EQ(notes, "");
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    }
  }
}

}  // namespace

namespace {

// A hold keeps an ending signal waiting through the waits inside it, ends
// the program as it is released, and holds no longer than kMaxEndingHoldMs
// when it is never released.
TEST(EndingHold, HeldThroughItsWaitsThenEndedAtTheRelease) {
  for (const bool released : {true, false}) {
    int status = 0;
    const std::string notes = testsupport::RunInChild(
        [&](int fd) {
          g_pipe = fd;
          host::UseVirtualClock();
          host::AtProgramEnd([] { Note('h'); });
          host::HoldEndings();
          raise(SIGTERM);
          delay(1);
          Note('1');
          delay(static_cast<std::uint16_t>(host::kMaxEndingHoldMs - 1));
          Note('2');
          if (released) host::ReleaseEndings();
          delay(1);  // past the bound, the hold holds nothing more
          Note('x');
        },
        &status);
    EXPECT_EQ(notes, "12h") << (released ? "released" : "never released");
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  }
}

}  // namespace
