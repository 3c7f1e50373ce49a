// SPDX-License-Identifier: MIT
// What the backends that hold a device for the whole run (ppdev's
// /dev/parportN, a GPIO line request, a USB adapter's handle) share: holding
// it and giving it back however the program ends; for the kernel devices
// also opening them, their calls, and the one-line messages on standard
// error about them.
#pragma once

#include <string>

namespace lpt {

// Gives a descriptor back (at the latest among the exit hooks of
// host/exit_hooks.h).
using ReleaseFn = void (*)(int fd);

// What to tell the user about an error of an open: a hint, or nullptr.
using HintFn = const char* (*)(int err);

// Opens `device` read-write and close-on-exec; when it cannot, "program:
// device: reason (hint)" on standard error, with hint(errno), and -1.
int OpenDevice(const std::string& device, HintFn hint);

// The first call on a device opened by OpenDevice failed with err: "program:
// device: reason", with the hint "not <kind>" when the device does not know
// the call (ENOTTY, EINVAL).
void ComplainFirstCall(const std::string& device, int err, const char* kind);

// Anything held from Hold until GiveBack, the holder's end, or the program's
// end (return from main, exit(), or an ending signal), whichever is first:
// then `release` is called once with the handle. The program's end runs it
// in normal context (host/exit_hooks.h), so it may do more than system calls
// (a USB handle is given back through its library).
class HeldHandle {
 public:
  using Release = void (*)(void* handle);
  HeldHandle() = default;
  ~HeldHandle() { GiveBack(); }
  HeldHandle(const HeldHandle&) = delete;
  HeldHandle& operator=(const HeldHandle&) = delete;

  // Holds handle (not nullptr), giving back what was held before. When too
  // many things are held already, only GiveBack and the holder's end give it
  // back.
  void Hold(void* handle, Release release);
  // Gives the handle back now; nothing when none is held.
  void GiveBack();
  bool held() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
  Release release_ = nullptr;
  int slot_ = -1;  // the slot that gives handle_ back at the program's end, -1 = none
};

// A kernel device's descriptor held as above.
class HeldDevice {
 public:
  explicit HeldDevice(ReleaseFn release) : release_(release) {}
  ~HeldDevice() { GiveBack(); }
  HeldDevice(const HeldDevice&) = delete;
  HeldDevice& operator=(const HeldDevice&) = delete;

  // Holds fd, opened from `device` (the name in the messages). When too
  // many devices are held already, the kernel gives this one back when the
  // process ends.
  void Hold(int fd, const std::string& device);
  // Gives the device back now; nothing when none is held.
  void GiveBack();
  // ioctl(request, arg) on the held device. When it fails: "program: device:
  // name failed: reason" on standard error, then the program ends with
  // status 1; while the exit hooks run (the program is ending already) it
  // returns instead, and the end's status becomes 1.
  void Call(unsigned long request, void* arg, const char* name) const;

 private:
  static void ReleaseDescriptor(void* self);

  ReleaseFn release_;
  int fd_ = -1;
  std::string device_;
  HeldHandle held_;  // this object's descriptor
};

// Whether a HeldDevice::Call has failed in this process: the device is gone,
// and nothing more is worth sending to it.
bool ADeviceCallFailed();

// "program: what: reason (hint)" on standard error; no parentheses without
// a hint.
void Complain(const std::string& what, const std::string& reason, const char* hint);

}  // namespace lpt
