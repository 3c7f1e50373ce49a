// SPDX-License-Identifier: MIT
// One place that knows every way a program can end, so the terminal, the
// simulator's snapshot and waveform and the port are looked after on each of
// them.
#include "host/exit_hooks.h"

#include <unistd.h>

#include <cstdlib>

#include "host/ending_signals.h"

namespace host {
namespace {

constexpr int kMaxHooks = 8;

// One registration: a plain hook, or a hook on a context.
struct Hook {
  ExitHook plain = nullptr;
  ContextExitHook on_context = nullptr;
  void* context = nullptr;
};

// The hooks run in normal context only, so the list needs no guard against
// the signal handlers.
Hook g_hooks[kMaxHooks];
int g_count = 0;
bool g_installed = false;
bool g_ran = false;
bool g_running = false;
int g_fail_status = 0;

// exit(): the hooks, then an ending that a hook or a late signal recorded.
void AtExit() {
  RunExitHooks();
  if (EndingSignal() != 0) EndBySignal(EndingSignal());
  if (g_fail_status != 0) _exit(g_fail_status);
}

void Add(const Hook& hook) {
  if (!g_installed) {
    g_installed = true;
    std::atexit(AtExit);
    SetEndingWork(RunExitHooks);
    InstallEndingSignals();
  }
  if (g_count >= kMaxHooks) std::abort();
  g_hooks[g_count++] = hook;
}

}  // namespace

void AtProgramEnd(ExitHook hook) {
  Add(Hook{hook, nullptr, nullptr});
}

void AtProgramEnd(ContextExitHook hook, void* context) {
  Add(Hook{nullptr, hook, context});
}

void CancelAtProgramEnd(ContextExitHook hook, void* context) {
  for (int i = g_count - 1; i >= 0; --i) {
    if (g_hooks[i].on_context != hook || g_hooks[i].context != context) continue;
    for (int j = i; j + 1 < g_count; ++j) g_hooks[j] = g_hooks[j + 1];
    --g_count;
    return;
  }
}

void RunExitHooks() {
  if (g_ran) return;
  g_ran = true;
  g_running = true;
  for (int i = g_count - 1; i >= 0; --i) {
    const Hook& h = g_hooks[i];
    if (h.plain != nullptr) {
      h.plain();
    } else {
      h.on_context(h.context);
    }
  }
  g_running = false;
}

bool ExitHooksRunning() {
  return g_running;
}

void FailAtEnd(int status) {
  if (g_fail_status == 0) g_fail_status = status;
}

}  // namespace host
