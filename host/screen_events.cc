// SPDX-License-Identifier: MIT
#include "host/screen_events.h"

#include "host/single_subscriber.h"

namespace host {
namespace {
// Starts without a handler, so clearing the screen before anyone subscribes does nothing.
SingleSubscriber<> g_screen_cleared;
}  // namespace

void OnScreenCleared(ScreenClearedHandler handler, void* context) {
  g_screen_cleared.Set(handler, context);
}
void CancelScreenCleared(ScreenClearedHandler handler, void* context) {
  // Handler and context must both match, so an object going away cannot remove its successor.
  g_screen_cleared.Cancel(handler, context);
}
void AnnounceScreenCleared() {
  g_screen_cleared.Announce();
}

}  // namespace host
