// SPDX-License-Identifier: MIT
// "The screen was cleared": announced by the console after every clrscr, heard
// by whatever draws on the same terminal and must draw itself again (the
// simulated add-on's panel). Neither side knows the other.
#pragma once

namespace host {

// One subscriber at a time; a new one replaces the old, nullptr removes it.
// The context is handed back to the handler unchanged.
using ScreenClearedHandler = void (*)(void* context);
void OnScreenCleared(ScreenClearedHandler handler, void* context);
// Removes the subscriber if it is still this one (its object goes away).
void CancelScreenCleared(ScreenClearedHandler handler, void* context);

// Calls the subscriber, if any.
void AnnounceScreenCleared();

}  // namespace host
