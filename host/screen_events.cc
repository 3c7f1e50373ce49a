// SPDX-License-Identifier: MIT
#include "host/screen_events.h"

namespace host {
namespace {
ScreenClearedHandler g_handler = nullptr;
void* g_context = nullptr;
}  // namespace

void OnScreenCleared(ScreenClearedHandler handler, void* context) {
  g_handler = handler;
  g_context = context;
}

void CancelScreenCleared(ScreenClearedHandler handler, void* context) {
  if (g_handler == handler && g_context == context) OnScreenCleared(nullptr, nullptr);
}

void AnnounceScreenCleared() {
  if (g_handler != nullptr) g_handler(g_context);
}

}  // namespace host
