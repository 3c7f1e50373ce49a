// SPDX-License-Identifier: MIT
#include "host/idle_wait.h"

#include "host/single_subscriber.h"

namespace host {
namespace {
SingleSubscriber<int> g_idle_wait;  // the wait's length in ms, or kUntilInput
}  // namespace

void OnIdleWait(IdleWaitHandler handler, void* context) {
  g_idle_wait.Set(handler, context);
}
void CancelIdleWait(IdleWaitHandler handler, void* context) {
  g_idle_wait.Cancel(handler, context);
}
void AnnounceIdleWait(int wait_ms) {
  g_idle_wait.Announce(wait_ms);
}

}  // namespace host
