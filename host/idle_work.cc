/*
 * Keeps one callback and its context for the whole process. CancelIdle clears them only when both
 * match, so a late cancel leaves a newer subscriber in place.
 */
#include "host/idle_work.h"

namespace host {
namespace {
IdleWork g_work = nullptr;
void* g_context = nullptr;
}  // namespace

void OnIdle(IdleWork work, void* context) {
  g_work = work;
  g_context = context;
}

void CancelIdle(IdleWork work, void* context) {
  if (g_work == work && g_context == context) OnIdle(nullptr, nullptr);
}

void RunIdleWork() {
  if (g_work != nullptr) g_work(g_context);
}

}  // namespace host
