// SPDX-License-Identifier: MIT
// The signals that end the program, handled so that nothing is lost.
//
// An ending signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT, and the others whose
// default ends the process without a fault: SIGPIPE, SIGXFSZ, SIGUSR1,
// SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR, SIGSTKFLT)
// only records itself in its handler. Its handler has no SA_RESTART and no
// SA_RESETHAND: it breaks the program's waits (delay, the key wait, a
// number read), each of which then calls EndIfSignalled; the exit hooks run
// in normal context, and the process ends by the signal's default action,
// so the parent sees the signal (status 128+n in the shell). Further ending
// signals on that way change nothing; the first one recorded is the one the
// process ends by. A signal the parent ignores (SIG_IGN, as nohup does for
// SIGHUP) stays ignored.
//
// The faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP) run
// the AtFatalSignal hooks inside the handler and end at once with the
// default action.
//
// The handlers are installed with the first exit hook (host/exit_hooks.h),
// which also gives the work that comes before an ending by a signal: a
// program with nothing to look after at its end keeps the default actions.
// This file knows nothing of the exit hooks themselves.
#pragma once

#include <poll.h>

namespace host {

// The ending signal recorded, 0 while none.
int EndingSignal();

// Records sig as the ending, unless one is recorded already (a failure that
// stands for a signal: EPIPE on standard output is SIGPIPE's).
void RecordEndingSignal(int sig);

// When an ending signal is recorded: runs the ending work and ends the
// process by that signal. Returns at once otherwise, and also while the
// work runs.
void EndIfSignalled();

// Runs the ending work and ends the process by sig's default action.
[[noreturn]] void EndBySignal(int sig);

// The work that runs, in normal context, before the process ends by a
// signal: the exit hooks (host/exit_hooks.cc gives it). None until given.
void SetEndingWork(void (*work)());

// An async-signal-safe hook for the faults (giving the terminal back),
// run inside the fault's handler. At most 4; installs the signal handlers.
using FatalHook = void (*)();
void AtFatalSignal(FatalHook hook);

// A device exchange that must not be cut (a DS1620 transaction, /RST high)
// holds the ending off: from HoldEndings to ReleaseEndings, EndIfSignalled
// ends nothing, and the program's waits go on to their end. ReleaseEndings
// ends the program if a signal was recorded meanwhile. A hold that has
// lasted kMaxEndingHoldMs (far longer than any exchange it is for) holds
// nothing more, so an exchange left open by mistake cannot keep the
// program from ending. Repeated holds are one hold, from the first.
inline constexpr int kMaxEndingHoldMs = 500;
void HoldEndings();
void ReleaseEndings();

// poll(2) that an ending signal ends the program from, with no window where
// the signal could come just before the wait and leave it waiting: the
// ending signals are held off from the check until the wait begins
// (ppoll). timeout_ms as in poll; the result and errno as poll gives them.
int PollUnlessEnding(pollfd* fds, nfds_t count, int timeout_ms);

// Installs the handlers (done by the first exit hook; idempotent).
void InstallEndingSignals();

// For a program that runs until it is told to stop (a service, a display
// kept up): from this call on, SIGTERM, SIGINT and SIGHUP ask it to stop
// instead of ending it. Such a request is kept apart from the ending signal:
// it ends no wait early (a delay runs to its end, so no exchange with a chip
// is cut short) and ends nothing by itself; the program asks StopRequested()
// between its steps and takes its normal way out, with its normal status.
// The other ending signals still end the program. A signal the parent
// ignores stays ignored. Installs the handlers.
void StopOnRequest();

// The signal that asked to stop, 0 while none.
int StopRequested();

}  // namespace host
