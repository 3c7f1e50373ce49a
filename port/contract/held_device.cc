// SPDX-License-Identifier: MIT
#include "port/contract/held_device.h"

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

struct Held {
  void* handle = nullptr;
  HeldHandle::Release release = nullptr;
};

constexpr int kMaxHeld = 4;
Held g_held[kMaxHeld];

void ReleaseSlot(int slot) {
  const Held h = g_held[slot];
  if (h.handle == nullptr) return;
  g_held[slot].handle = nullptr;
  h.release(h.handle);
}

void ReleaseAll() {
  for (int slot = 0; slot < kMaxHeld; ++slot) ReleaseSlot(slot);
}

// The slot that gives handle back at the program's end, or -1 when all are
// taken.
int HoldForRun(void* handle, HeldHandle::Release release) {
  static const bool hooked = (host::AtProgramEnd(ReleaseAll), true);
  (void)hooked;
  for (int slot = 0; slot < kMaxHeld; ++slot) {
    if (g_held[slot].handle == nullptr) {
      g_held[slot] = {handle, release};
      return slot;
    }
  }
  return -1;
}

}  // namespace

int OpenDevice(const std::string& device, HintFn hint) {
  const int fd = open(device.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    Complain(device, std::strerror(err), hint(err));
  }
  return fd;
}

void ComplainFirstCall(const std::string& device, int err, const char* kind) {
  const std::string hint = std::string("not ") + kind;
  Complain(device, std::strerror(err), err == ENOTTY || err == EINVAL ? hint.c_str() : nullptr);
}

void HeldHandle::Hold(void* handle, Release release) {
  GiveBack();
  handle_ = handle;
  release_ = release;
  slot_ = HoldForRun(handle, release);
}

// Unless the program's end gave it back already (then its slot holds
// another handle or none).
void HeldHandle::GiveBack() {
  if (handle_ == nullptr) return;
  if (slot_ < 0) {
    release_(handle_);
  } else if (g_held[slot_].handle == handle_) {
    ReleaseSlot(slot_);
  }
  handle_ = nullptr;
  slot_ = -1;
}

void HeldDevice::Hold(int fd, const std::string& device) {
  GiveBack();
  fd_ = fd;
  device_ = device;
  held_.Hold(this, ReleaseDescriptor);
}

void HeldDevice::GiveBack() {
  held_.GiveBack();
}

// The number is forgotten with the descriptor, so that a call after the
// program's end gave it back cannot reach a file opened since under the same
// number: it fails (EBADF) like any other and ends the program with its
// message.
void HeldDevice::ReleaseDescriptor(void* self) {
  HeldDevice& d = *static_cast<HeldDevice*>(self);
  d.release_(d.fd_);
  d.fd_ = -1;
}

namespace {
bool g_call_failed = false;
}  // namespace

// Among the exit hooks the program is ending already: the failure is told
// and the end's status made 1, and the remaining hooks still run.
void HeldDevice::Call(unsigned long request, void* arg, const char* name) const {
  if (ioctl(fd_, request, arg) == 0) return;
  const int err = errno;
  g_call_failed = true;
  std::fprintf(stderr, "%s: %s: %s failed: %s\n", host::ProgramName(), device_.c_str(), name,
               std::strerror(err));
  if (host::ExitHooksRunning()) {
    host::FailAtEnd(1);
    return;
  }
  std::exit(1);
}

bool ADeviceCallFailed() {
  return g_call_failed;
}

void Complain(const std::string& what, const std::string& reason, const char* hint) {
  std::fprintf(stderr, "%s: %s: %s%s%s%s\n", host::ProgramName(), what.c_str(), reason.c_str(),
               hint ? " (" : "", hint ? hint : "", hint ? ")" : "");
}

}  // namespace lpt
