// SPDX-License-Identifier: MIT
#include "host/idle_wait.h"

#include "host/single_subscriber.h"

namespace host {
namespace {
SingleSubscriber<int> g_idle_wait;  // the wait's length in ms, or kUntilInput
int g_again_ms = -1;                // asked for by the subscriber in this announcement
}  // namespace

void OnIdleWait(IdleWaitHandler handler, void* context) {
  g_idle_wait.Set(handler, context);
}
void CancelIdleWait(IdleWaitHandler handler, void* context) {
  g_idle_wait.Cancel(handler, context);
}
int AnnounceIdleWait(int wait_ms) {
  g_again_ms = -1;
  g_idle_wait.Announce(wait_ms);
  return g_again_ms;
}
void AnnounceAgainWithin(int ms) {
  if (g_again_ms < 0 || ms < g_again_ms) g_again_ms = ms;
}

}  // namespace host
