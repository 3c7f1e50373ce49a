// SPDX-License-Identifier: MIT
// "The program is about to wait": announced by delay() and by the console
// before it waits for a key, heard by whatever holds output back that should
// be out before the wait (the simulated add-on's waveform). Neither side
// knows the other.
#pragma once

namespace host {

// One subscriber at a time; a new one replaces the old, nullptr removes it.
// The context is handed back to the handler unchanged.
using IdleWaitHandler = void (*)(void* context);
void OnIdleWait(IdleWaitHandler handler, void* context);
// Removes the subscriber if it is still this one (its object goes away).
void CancelIdleWait(IdleWaitHandler handler, void* context);

// Calls the subscriber, if any.
void AnnounceIdleWait();

}  // namespace host
