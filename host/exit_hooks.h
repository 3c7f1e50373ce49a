// Work that must happen however the program ends: return from main, exit(),
// or a signal that ends it (SIGINT, SIGTERM, SIGHUP, SIGQUIT, and the fatal
// ones: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT). The terminal is given back
// and the simulator's snapshot written this way.
//
// Hooks run once, newest first. On a signal they run inside the handler, so a
// hook must stay async-signal-tolerant in practice (write(2), no locks held by
// the interrupted code); after them the signal is raised again with its
// default action, so the exit status still tells which signal it was.
#pragma once

namespace host {

using ExitHook = void (*)();
// A hook on an object: called with the context it was registered with.
using ContextExitHook = void (*)(void* context);

// Registers a hook; the first registration installs the atexit handler and the
// signal handlers. At most 8 hooks registered at a time.
void AtProgramEnd(ExitHook hook);
void AtProgramEnd(ContextExitHook hook, void* context);

// Unregisters a hook with its context (an object going away before the
// program ends); nothing if it is not registered.
void CancelAtProgramEnd(ContextExitHook hook, void* context);

// Runs the hooks now (used by the handlers; also callable by tests).
void RunExitHooks();

}  // namespace host
