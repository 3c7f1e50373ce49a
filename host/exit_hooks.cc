// One place that knows every way a program can end, so the terminal and the
// simulator's snapshot are looked after on each of them.
#include "host/exit_hooks.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>

namespace host {
namespace {

constexpr int kMaxHooks = 8;

// One registration: a plain hook, or a hook on a context.
struct Hook {
  ExitHook plain = nullptr;
  ContextExitHook on_context = nullptr;
  void* context = nullptr;
};

Hook g_hooks[kMaxHooks];
std::atomic<int> g_count{0};
std::atomic<bool> g_installed{false};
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

// The ending signals held off while the list changes, so a handler never
// sees it half changed.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : kEndingSignals) sigaddset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, &saved_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

void Add(const Hook& hook) {
  if (!g_installed.exchange(true)) Install();
  SignalsHeld held;
  const int i = g_count.load();
  if (i >= kMaxHooks) std::abort();
  g_hooks[i] = hook;
  g_count.store(i + 1);
}

}  // namespace

void AtProgramEnd(ExitHook hook) {
  Add(Hook{hook, nullptr, nullptr});
}

void AtProgramEnd(ContextExitHook hook, void* context) {
  Add(Hook{nullptr, hook, context});
}

void CancelAtProgramEnd(ContextExitHook hook, void* context) {
  SignalsHeld held;
  const int count = g_count.load();
  for (int i = count - 1; i >= 0; --i) {
    if (g_hooks[i].on_context != hook || g_hooks[i].context != context) continue;
    for (int j = i; j + 1 < count; ++j) g_hooks[j] = g_hooks[j + 1];
    g_count.store(count - 1);
    return;
  }
}

void RunExitHooks() {
  if (g_ran.exchange(true)) return;
  for (int i = g_count.load() - 1; i >= 0; --i) {
    const Hook& h = g_hooks[i];
    if (h.plain != nullptr) {
      h.plain();
    } else {
      h.on_context(h.context);
    }
  }
}

}  // namespace host
