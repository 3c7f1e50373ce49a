// SPDX-License-Identifier: MIT
// The handlers of the ending signals and of the faults, and the way from a
// recorded signal to the end of the process.
#include "host/ending_signals.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "host/clock.h"

namespace host {
namespace {

// Every signal whose default ends the process, glibc's own real-time ones
// apart: those without a fault wait for normal context, the faults cannot.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,
                                  SIGXFSZ, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                  SIGPROF, SIGXCPU, SIGPOLL, SIGPWR,  SIGSTKFLT};
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

volatile sig_atomic_t g_signal = 0;
// Set by StopOnRequest: the stop signals below then only ask to stop.
volatile sig_atomic_t g_stop_on_request = 0;
volatile sig_atomic_t g_stop = 0;

bool IsStopSignal(int sig) {
  return sig == SIGTERM || sig == SIGINT || sig == SIGHUP;
}
// The hooks are running for an ending: the waits inside them do not end again.
bool g_ending = false;
// HoldEndings is in force, since host::NowMicros() g_held_since_us.
bool g_held = false;
std::uint64_t g_held_since_us = 0;

bool Held() {
  if (!g_held) return false;
  const std::uint64_t now = NowMicros();
  // A clock that went back (a test restarting the virtual clock) holds on.
  return now < g_held_since_us ||
         now - g_held_since_us < static_cast<std::uint64_t>(kMaxEndingHoldMs) * 1000u;
}

void (*g_ending_work)() = nullptr;

constexpr int kMaxFatalHooks = 4;
FatalHook g_fatal_hooks[kMaxFatalHooks];
volatile sig_atomic_t g_fatal_count = 0;

void OnEndingSignal(int sig) {
  if (g_stop_on_request != 0 && IsStopSignal(sig)) {
    if (g_stop == 0) g_stop = sig;
    return;
  }
  if (g_signal == 0) g_signal = sig;
}

// Async-signal-safe: the hooks are, sigaction and raise are. The signal is
// held while the handler runs, so the raise takes effect as it returns, with
// the default action.
void OnFault(int sig) {
  const int saved_errno = errno;
  for (int i = g_fatal_count - 1; i >= 0; --i) g_fatal_hooks[i]();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
  errno = saved_errno;
}

void InstallUnlessIgnored(int sig, void (*handler)(int), int flags) {
  struct sigaction old {};
  sigaction(sig, nullptr, &old);
  if (old.sa_handler == SIG_IGN) return;  // keep what the parent asked for
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

sigset_t EndingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  return set;
}

}  // namespace

void InstallEndingSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // No SA_RESTART: a read, write or ioctl the signal interrupts returns
  // EINTR, so the program reaches a wait that ends it.
  for (int sig : kEndingSignals) InstallUnlessIgnored(sig, OnEndingSignal, 0);
  for (int sig : kFaults) InstallUnlessIgnored(sig, OnFault, 0);
}

void SetEndingWork(void (*work)()) {
  g_ending_work = work;
}

void AtFatalSignal(FatalHook hook) {
  InstallEndingSignals();
  if (g_fatal_count >= kMaxFatalHooks) std::abort();
  g_fatal_hooks[g_fatal_count] = hook;
  g_fatal_count = g_fatal_count + 1;
}

void StopOnRequest() {
  g_stop_on_request = 1;
  InstallEndingSignals();
}

int StopRequested() {
  return g_stop;
}

int EndingSignal() {
  return g_signal;
}

void RecordEndingSignal(int sig) {
  if (g_signal == 0) g_signal = sig;
}

void EndIfSignalled() {
  if (g_signal != 0 && !g_ending && !Held()) EndBySignal(g_signal);
}

void HoldEndings() {
  if (g_held) return;
  g_held = true;
  g_held_since_us = NowMicros();
}

void ReleaseEndings() {
  g_held = false;
  EndIfSignalled();
}

void EndBySignal(int sig) {
  RecordEndingSignal(sig);
  g_ending = true;
  if (g_ending_work != nullptr) g_ending_work();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  _exit(128 + sig);  // not reached: every one of these signals ends by default
}

int PollUnlessEnding(pollfd* fds, nfds_t count, int timeout_ms) {
  const sigset_t ending = EndingSet();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ending, &before);
  EndIfSignalled();
  timespec timeout{};
  if (timeout_ms > 0) {
    timeout.tv_sec = timeout_ms / 1000;
    timeout.tv_nsec = static_cast<long>(timeout_ms % 1000) * 1000000L;
  }
  const int ready = ppoll(fds, count, timeout_ms < 0 ? nullptr : &timeout, &before);
  const int poll_errno = errno;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  EndIfSignalled();
  errno = poll_errno;
  return ready;
}

}  // namespace host
