// SPDX-License-Identifier: MIT
// The printer port through the kernel's ppdev driver (/dev/parportN).
//
// ppdev wants a claim before any register access: every register ioctl fails
// with EINVAL on an unclaimed port. The port is registered exclusively
// (PPEXCL, which is only accepted before the first claim) so that no other
// driver can take it away between two line changes of a DS1620 transaction,
// and claimed once for the whole run.
//
// O_NONBLOCK is not used: in ppdev it only changes the data transfer calls
// (read/write in the IEEE 1284 modes), never the claim, and the register
// ioctls do not block.
#include "port/ppdev/ppdev_backend.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/conventional_bases.h"
#include "host/clock.h"
#include "port/contract/held_device.h"
#include "port/contract/parport_proc.h"

namespace lpt {
namespace {

// PPWCONTROL and PPRCONTROL carry STROBE, AUTOFD, INIT and SELECT IN only.
constexpr std::uint8_t kPpdevControlBits = 0x0F;
// Control bit 5: data lines as input; ppdev sets it with PPDATADIR.
constexpr std::uint8_t kDataInputBit = 0x20;

// ---------------------------------------------------------------------------
// Giving the port back however the program ends
// ---------------------------------------------------------------------------
// The kernel releases a claimed port when the last descriptor closes, so the
// hook matters only for an orderly PPRELEASE. It runs with the other exit
// hooks in normal context, also when an ending signal ends the program
// (host/ending_signals.h).

void ReleaseClaim(int fd) {
  ioctl(fd, PPRELEASE);
  close(fd);
}

// ---------------------------------------------------------------------------
// Claiming without hanging
// ---------------------------------------------------------------------------
// With PPEXCL the kernel refuses the registration (ENXIO) when any other
// device, such as the printer driver lp, is registered on the port, so the
// claim does not wait. Should it wait all the same, parport_claim_or_block
// sleeps interruptibly: a timer signal aimed at this thread breaks the sleep
// with EINTR, and the timer repeats so that a signal arriving just before the
// sleep began cannot leave it unbroken.

void IgnoreTick(int) {}

// PPCLAIM, given up after timeout_ms with errno EINTR.
int ClaimWithin(int fd, int timeout_ms) {
  struct sigaction tick_action {};
  struct sigaction old_action {};
  tick_action.sa_handler = IgnoreTick;
  sigemptyset(&tick_action.sa_mask);
  tick_action.sa_flags = 0;  // no SA_RESTART: the sleeping ioctl must return
  sigaction(SIGALRM, &tick_action, &old_action);
  sigset_t alarm_only, old_mask;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  pthread_sigmask(SIG_UNBLOCK, &alarm_only, &old_mask);  // a blocked tick would not wake it

  sigevent to_this_thread{};
  to_this_thread.sigev_notify = SIGEV_THREAD_ID;
  to_this_thread.sigev_signo = SIGALRM;
  to_this_thread._sigev_un._tid = gettid();
  timer_t timer;
  const bool timer_made = timer_create(CLOCK_MONOTONIC, &to_this_thread, &timer) == 0;
  if (timer_made) {
    itimerspec every{};
    every.it_value.tv_nsec = 50 * 1000000L;
    every.it_interval = every.it_value;
    timer_settime(timer, 0, &every, nullptr);
  }

  const std::uint64_t give_up = host::MonotonicMillis() + static_cast<std::uint64_t>(timeout_ms);
  int result;
  do {
    result = ioctl(fd, PPCLAIM);
  } while (result != 0 && errno == EINTR && host::MonotonicMillis() < give_up);
  const int claim_errno = errno;

  if (timer_made) timer_delete(timer);
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGALRM, &old_action, nullptr);
  errno = claim_errno;
  return result;
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

const char* OpenHint(int err) {
  switch (err) {
    case EACCES:
      return "is the user in group lp?";
    // The file's mode gives EACCES; EPERM is a device cgroup's refusal, as
    // a systemd unit's DevicePolicy= makes it: DeviceAllow=char-ppdev counts
    // only when ppdev was loaded before the unit started.
    case EPERM:
      return "refused by the device policy: a systemd unit's DeviceAllow= lacks char-ppdev, "
             "or the ppdev module was loaded after the unit started";
    case ENOENT:
    case ENXIO:
    case ENODEV:
      return "no such printer port, or the ppdev module is not loaded: modprobe ppdev; "
             "LPT_BACKEND=sim runs the simulated add-on";
    case EBUSY:
      return "held by another program";
    default:
      return nullptr;
  }
}

// ---------------------------------------------------------------------------
// The backend
// ---------------------------------------------------------------------------

class PpdevBackend : public PortBackend {
 public:
  explicit PpdevBackend(PpdevPaths paths) : paths_(std::move(paths)) {}

  std::uint16_t Open(int n) override {
    port_.GiveBack();
    const std::string device = paths_.device_prefix + std::to_string(n - 1);
    const std::string base_file = ParportBaseFile(paths_.proc_dir, n);

    const int fd = OpenDevice(device, OpenHint);
    if (fd < 0) return 0;
    if (ioctl(fd, PPEXCL) != 0) {
      ComplainFirstCall(device, errno, "a ppdev printer-port device");
      close(fd);
      return 0;
    }
    if (ClaimWithin(fd, paths_.claim_timeout_ms) != 0) {
      const int err = errno;
      const bool port_exists = ReadParportBase(base_file).has_value();
      if (err == EINTR || err == EBUSY || (err == ENXIO && port_exists)) {
        Complain(device, "busy: held by another driver",
                 "the printer driver lp or another program; rmmod lp frees it from lp");
      } else {
        Complain(device, std::strerror(err), OpenHint(err));
      }
      close(fd);
      return 0;
    }

    port_.Hold(fd, device);
    data_input_ = -1;
    return ReadParportBase(base_file).value_or(board::ConventionalBase(n));
  }

  std::uint8_t Read(int reg) override {
    unsigned char value = 0;
    switch (reg) {
      case kDataRegister:
        port_.Call(PPRDATA, &value, "PPRDATA");
        return value;
      case kStatusRegister:
        port_.Call(PPRSTATUS, &value, "PPRSTATUS");
        return value;
      default:
        port_.Call(PPRCONTROL, &value, "PPRCONTROL");
        return static_cast<std::uint8_t>((value & kPpdevControlBits) |
                                         (data_input_ == 1 ? kDataInputBit : 0));
    }
  }

  void Write(int reg, std::uint8_t value) override {
    unsigned char byte = value;
    switch (reg) {
      case kDataRegister:
        port_.Call(PPWDATA, &byte, "PPWDATA");
        return;
      case kStatusRegister:
        return;  // read-only on the port; the line functions never write it
      default: {
        const int input = (value & kDataInputBit) ? 1 : 0;
        if (input != data_input_) {
          int direction = input;
          port_.Call(PPDATADIR, &direction, "PPDATADIR");
          data_input_ = input;
        }
        byte = static_cast<unsigned char>(value & kPpdevControlBits);
        port_.Call(PPWCONTROL, &byte, "PPWCONTROL");
        return;
      }
    }
  }

 private:
  PpdevPaths paths_;
  HeldDevice port_{ReleaseClaim};  // the claimed port
  int data_input_ = -1;            // direction last set with PPDATADIR, -1 = not yet
};

}  // namespace

std::unique_ptr<PortBackend> MakePpdevBackend(const PpdevPaths& paths) {
  return std::make_unique<PpdevBackend>(paths);
}

std::unique_ptr<PortBackend> MakePpdevBackend() {
  return MakePpdevBackend(PpdevPaths{});
}

const BackendEntry& PpdevBackendRow() {
  static const BackendEntry row{
      "ppdev", "the kernel's ppdev driver, /dev/parport0 for /1", MakePpdevBackend, nullptr, {}};
  return row;
}

}  // namespace lpt
