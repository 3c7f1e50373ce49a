// SPDX-License-Identifier: MIT
// Work that must happen however the program ends: return from main, exit(),
// or a signal that ends it. The terminal is given back, the simulator's
// snapshot and waveform written and the printer port released this way.
//
// Hooks run once, newest first, always in normal context: from exit(), or
// from host::EndIfSignalled() once an ending signal was recorded
// (host/ending_signals.h). A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) cannot wait for normal context: only the hooks registered with
// host::AtFatalSignal (host/ending_signals.h) run then, inside the handler,
// and they must be async-signal-safe.
#pragma once

namespace host {

using ExitHook = void (*)();
// A hook on an object: called with the context it was registered with.
using ContextExitHook = void (*)(void* context);

// Registers a hook; the first registration installs the atexit handler and the
// signal handlers, and makes the hooks the work before an ending by a signal.
// At most 8 hooks registered at a time.
void AtProgramEnd(ExitHook hook);
void AtProgramEnd(ContextExitHook hook, void* context);

// Unregisters a hook with its context (an object going away before the
// program ends); nothing if it is not registered.
void CancelAtProgramEnd(ContextExitHook hook, void* context);

// Runs the hooks now, once (exit(), the ending of a signal; also callable by
// tests).
void RunExitHooks();

// Whether the hooks are running now: a hook's failure must then not end the
// program (exit() from inside the exit handlers is undefined, and the older
// hooks would be skipped); it reports, and FailAtEnd says how it ends.
bool ExitHooksRunning();

// A hook found that the program failed at its end (standard output could not
// be written): once the hooks have run, the process exits with `status`
// instead of the one main gave. An ending signal still wins.
void FailAtEnd(int status);

}  // namespace host
