#include "port/held_device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/exit_hooks.h"
#include "host/program_name.h"

namespace lpt {
namespace {

struct Held {
  int fd = -1;
  ReleaseFn release = nullptr;
};

constexpr int kMaxHeld = 4;
Held g_held[kMaxHeld];

void ReleaseSlot(int slot) {
  const Held h = g_held[slot];
  if (h.fd < 0) return;
  g_held[slot].fd = -1;
  h.release(h.fd);
}

void ReleaseAll() {
  for (int slot = 0; slot < kMaxHeld; ++slot) ReleaseSlot(slot);
}

}  // namespace

int HoldForRun(int fd, ReleaseFn release) {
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

void GiveBackNow(int handle, int fd, ReleaseFn release) {
  if (handle < 0) {
    release(fd);
  } else if (g_held[handle].fd == fd) {
    ReleaseSlot(handle);
  }
}

void Complain(const std::string& what, const std::string& reason, const char* hint) {
  std::fprintf(stderr, "%s: %s: %s%s%s%s\n", host::ProgramName(), what.c_str(), reason.c_str(),
               hint ? " (" : "", hint ? hint : "", hint ? ")" : "");
}

void DeviceCallFailed(const std::string& device, const char* call, int err) {
  std::fprintf(stderr, "%s: %s: %s failed: %s\n", host::ProgramName(), device.c_str(), call,
               std::strerror(err));
  std::exit(1);
}

}  // namespace lpt
