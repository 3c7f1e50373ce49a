// SPDX-License-Identifier: MIT
#include "host/idle_wait.h"

namespace host {
namespace {
IdleWaitHandler g_handler = nullptr;
void* g_context = nullptr;
}  // namespace

void OnIdleWait(IdleWaitHandler handler, void* context) {
  g_handler = handler;
  g_context = context;
}

void CancelIdleWait(IdleWaitHandler handler, void* context) {
  if (g_handler == handler && g_context == context) OnIdleWait(nullptr, nullptr);
}

void AnnounceIdleWait(int wait_ms) {
  if (g_handler != nullptr) g_handler(g_context, wait_ms);
}

}  // namespace host
