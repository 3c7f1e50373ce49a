// SPDX-License-Identifier: MIT
#include "port/held_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/exit_hooks.h"
#include "host/program_name.h"

namespace lpt {
namespace {

// Keeps up to four device descriptors in a global table, to be released by their owner or else at
// the program's end. Hold enters a descriptor through HoldForRun, whose slot number becomes the
// handle, and GiveBack and ReleaseAll both empty slots through ReleaseSlot. A failed open is
// reported and left to the caller, while a failed Call ends the program.
struct Held {
  int fd = -1;
  ReleaseFn release = nullptr;
};

constexpr int kMaxHeld = 4;
Held g_held[kMaxHeld];

void ReleaseSlot(int slot) {
  const Held h = g_held[slot];
  if (h.fd < 0) return;
  // Cleared before the release, so that an ending signal arriving in between finds the slot empty
  // and does not release the descriptor twice.
  g_held[slot].fd = -1;
  h.release(h.fd);
}

void ReleaseAll() {
  for (int slot = 0; slot < kMaxHeld; ++slot) ReleaseSlot(slot);
}

// The slot that gives fd back at the program's end, or -1 when all are taken.
int HoldForRun(int fd, ReleaseFn release) {
  // The static's initializer registers ReleaseAll once, on the first hold.
  static const bool hooked = (host::AtProgramEnd(ReleaseAll), true);
  (void)hooked;
  for (int slot = 0; slot < kMaxHeld; ++slot) {
    if (g_held[slot].fd < 0) {
      g_held[slot] = {fd, release};
      return slot;
    }
  }
  return -1;
}

}  // namespace

int OpenDevice(const std::string& device, HintFn hint) {
  const int fd = open(device.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    // Saved first, as building the strings for Complain may change errno.
    const int err = errno;
    Complain(device, std::strerror(err), hint(err));
  }
  return fd;
}

void ComplainFirstCall(const std::string& device, int err, const char* kind) {
  const std::string hint = std::string("not ") + kind;
  Complain(device, std::strerror(err), err == ENOTTY || err == EINVAL ? hint.c_str() : nullptr);
}

void HeldDevice::Hold(int fd, const std::string& device) {
  // Without this, a second Hold would lose the earlier descriptor and its slot.
  GiveBack();
  fd_ = fd;
  device_ = device;
  handle_ = HoldForRun(fd, release_);
}

// Unless the program's end gave it back already (then its slot holds
// another descriptor or none).
void HeldDevice::GiveBack() {
  if (fd_ < 0) return;
  // A fifth simultaneous hold has no slot, so its descriptor is released directly.
  if (handle_ < 0) {
    release_(fd_);
  } else if (g_held[handle_].fd == fd_) {
    ReleaseSlot(handle_);
  }
  fd_ = -1;
  handle_ = -1;
}

void HeldDevice::Call(unsigned long request, void* arg, const char* name) const {
  if (ioctl(fd_, request, arg) == 0) return;
  const int err = errno;
  std::fprintf(stderr, "%s: %s: %s failed: %s\n", host::ProgramName(), device_.c_str(), name,
               std::strerror(err));
  std::exit(1);
}

void Complain(const std::string& what, const std::string& reason, const char* hint) {
  std::fprintf(stderr, "%s: %s: %s%s%s%s\n", host::ProgramName(), what.c_str(), reason.c_str(),
               hint ? " (" : "", hint ? hint : "", hint ? ")" : "");
}

}  // namespace lpt
