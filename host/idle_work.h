// Work that can wait until the program next waits: it runs at the start of
// every delay(), once the wait's deadline is fixed, so that its time is
// spent inside the wait instead of lengthening it, and before the console
// waits for input, so that nothing is left undone while the program sits at
// a prompt. The simulated add-on's panel draws itself this way: drawing it
// between the register accesses of a scroll step would make the step longer.
// Neither side knows the other.
#pragma once

namespace host {

// One subscriber at a time; a new one replaces the old, nullptr removes it.
// The context is handed back to the handler unchanged.
using IdleWork = void (*)(void* context);
void OnIdle(IdleWork work, void* context);
// Removes the subscriber if it is still this one (its object goes away).
void CancelIdle(IdleWork work, void* context);

// Calls the subscriber, if any (delay() and the console's waits).
void RunIdleWork();

}  // namespace host
