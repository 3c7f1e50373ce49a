// What the backends that hold a kernel device for the whole run (ppdev's
// /dev/parportN, a GPIO line request) share: giving the device back however
// the program ends, and the one-line messages on standard error about it.
#pragma once

#include <string>

namespace lpt {

// Gives a descriptor back: system calls only, as it may run inside the
// signal handlers of host/exit_hooks.h.
using ReleaseFn = void (*)(int fd);

// Keeps fd to be given back by `release` when the program ends (return from
// main, exit(), or an ending signal). The result is the handle for
// GiveBackNow, or -1 when too many are held: the kernel then gives the
// device back when the process ends.
int HoldForRun(int fd, ReleaseFn release);

// Gives fd back now, unless the program's end already did (a handle of -1:
// fd is released here all the same).
void GiveBackNow(int handle, int fd, ReleaseFn release);

// "program: what: reason (hint)" on standard error; no parentheses without
// a hint.
void Complain(const std::string& what, const std::string& reason, const char* hint);

// A call on the held device failed: "program: device: call failed: reason"
// on standard error, then the program ends with status 1.
[[noreturn]] void DeviceCallFailed(const std::string& device, const char* call, int err);

}  // namespace lpt
