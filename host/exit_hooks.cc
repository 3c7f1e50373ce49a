// One place that knows every way a program can end, so the terminal and the
// simulator's snapshot are looked after on each of them.
#include "host/exit_hooks.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>

namespace host {
namespace {

constexpr int kMaxHooks = 8;
ExitHook g_hooks[kMaxHooks];
std::atomic<int> g_count{0};
std::atomic<bool> g_ran{false};

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                  SIGBUS, SIGFPE,  SIGILL, SIGABRT};

void OnEndingSignal(int sig) {
  RunExitHooks();
  signal(sig, SIG_DFL);
  raise(sig);
}

void Install() {
  std::atexit(RunExitHooks);
  struct sigaction sa {};
  sa.sa_handler = OnEndingSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int sig : kEndingSignals) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // keep what the parent asked for
    sigaction(sig, &sa, nullptr);
  }
}

}  // namespace

void AtProgramEnd(ExitHook hook) {
  if (g_count.load() == 0) Install();
  const int i = g_count.load();
  if (i >= kMaxHooks) std::abort();
  g_hooks[i] = hook;
  g_count.store(i + 1);
}

void RunExitHooks() {
  if (g_ran.exchange(true)) return;
  for (int i = g_count.load() - 1; i >= 0; --i) g_hooks[i]();
}

}  // namespace host
