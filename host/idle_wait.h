// SPDX-License-Identifier: MIT
// "The program is about to wait": announced by delay(), once its deadline is
// fixed, and by the console before it waits for a key. Heard by whatever
// holds output back that should be out before the wait, or has work that
// can wait until then, so that its time is spent inside the wait instead of
// lengthening the driver's timings: the simulated add-on writes out its
// waveform and draws its panel. Neither side knows the other.
#pragma once

namespace host {

// How long the wait announced will be: its length in milliseconds, or
// kUntilInput for a wait for a key or a line, which may last any time.
constexpr int kUntilInput = -1;

// One subscriber at a time; a new one replaces the old, nullptr removes it.
// The context is handed back to the handler unchanged, with the wait's
// length.
using IdleWaitHandler = void (*)(void* context, int wait_ms);
void OnIdleWait(IdleWaitHandler handler, void* context);
// Removes the subscriber if it is still this one (its object goes away).
void CancelIdleWait(IdleWaitHandler handler, void* context);

// Calls the subscriber, if any. Returns how soon it asked to be called
// again (AnnounceAgainWithin), -1 when it did not: a wait for input that
// would otherwise announce itself once then polls no longer than that and
// announces itself again.
int AnnounceIdleWait(int wait_ms);

// Called by the subscriber during an announcement: its work is not done
// (a panel drawing its terminal did not take), and it wants to be called
// again within ms.
void AnnounceAgainWithin(int ms);

}  // namespace host
