// SPDX-License-Identifier: MIT
// The kernel's ppdev driver, faked over open/ioctl/close (see ppdev_fake.h
// for the rules kept and the settings).
#include "tests/support/ppdev_fake/ppdev_fake.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "tests/support/interpose/fake_board.h"
#include "tests/support/interpose/real_calls.h"

namespace ppdev_fake {
namespace {

// Answers open, ioctl and close for fake parallel ports and passes the register traffic to a
// simulated board. One Kernel, reached through g_kernel, holds a Port for each parport number and
// an OpenFile for each descriptor. FakeOpen sets the Kernel up on first use and records the
// descriptor; AnswerIoctl and AnswerClose only look descriptors up and leave unknown ones alone.
// Register ioctls need a claim first: Claim copies the descriptor's saved state into the Port and
// onto the board, and Release copies it back. Reset swaps in a new Kernel that knows none of the
// old descriptors.
constexpr int kPorts = 4;
constexpr unsigned char kInitialControl = 0x0C;  // parport_pc_init_state: INIT, SELECT IN
constexpr unsigned char kControlBits = 0x0F;
constexpr unsigned char kReverseBit = 0x20;

using interpose::Fail;
using interpose::NumberList;

// ---------------------------------------------------------------------------
// Kernel state
// ---------------------------------------------------------------------------

struct Port {
  int registered = 0;                       // devices registered on the port (ours and others')
  bool exclusive = false;                   // one of them registered exclusively
  int claimed_by = -1;                      // descriptor holding the claim, -1 = none of ours
  unsigned char control = kInitialControl;  // the kernel's copy of bits 0-3
  bool reverse = false;                     // data lines as input
};

struct OpenFile {
  int index = 0;  // parport number
  bool want_exclusive = false;
  bool registered = false;
  bool claimed = false;
  unsigned char saved_control = kInitialControl;  // restored at each claim
  bool saved_reverse = false;
  bool control_written = false;  // since the claim (the first write is logged)
};

struct Kernel : interpose::FakeBoard {
  Settings settings;
  Port ports[kPorts];
  std::map<int, OpenFile> files;
};

Kernel* g_kernel = nullptr;  // reachable for the whole run: used until exit
// Given the address of g_kernel, not its value, since the pointer is still null here and Reset may
// change it later.
interpose::DumpAtExit<Kernel> g_dump_at_exit{&g_kernel};

bool Listed(const std::vector<int>& list, int index) {
  return std::find(list.begin(), list.end(), index) != list.end();
}

void Install(const simport::SimSettings& config, const Settings& settings) {
  Kernel* k = new Kernel;
  k->settings = settings;
  k->Begin(config, settings.log_path, "ppdev_fake");
  delete std::exchange(g_kernel, k);
}

Kernel& K() {
  if (g_kernel == nullptr) {
    Settings s;
    s.denied = NumberList(std::getenv("PPDEV_FAKE_DENY"));
    s.busy = NumberList(std::getenv("PPDEV_FAKE_BUSY"));
    s.hang = NumberList(std::getenv("PPDEV_FAKE_HANG"));
    if (const char* log = std::getenv("PPDEV_FAKE_LOG")) s.log_path = log;
    Install(interpose::BoardFromEnvironment("ppdev_fake"), s);
  }
  return *g_kernel;
}

// Parport numbers start at 0 and the board's ports at 1: parport0 is board port 1. A base address
// of 0 means the port is absent.
bool PortPresent(Kernel& k, int index) {
  return index >= 0 && index < kPorts && k.board->BaseAddress(index + 1) != 0;
}

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

// "/proc/sys/dev/parport/parportN/base-addr" -> N, else -1.
int BaseAddrIndex(const char* path) {
  // end stays 0 unless the whole pattern matched, because %n is reached only after /base-addr. For
  // a path that stops at parport5, sscanf still returns 1, but path[0] is '/', so the result is
  // -1. The same test refuses text after base-addr.
  int n = -1, end = 0;
  if (path == nullptr ||
      std::sscanf(path, "/proc/sys/dev/parport/parport%d/base-addr%n", &n, &end) != 1 ||
      path[end] != '\0') {
    return -1;
  }
  return n;
}

// Answers an open the fake owns; false when the path is not one of them.
bool FakeOpen(const char* path, int flags, int* result) {
  const int device = interpose::DeviceNumber(path, "/dev/parport");
  const int base_file = device < 0 ? BaseAddrIndex(path) : -1;
  // Decided before K(), so that opening an unrelated path neither builds a kernel nor reads the
  // environment.
  if (device < 0 && base_file < 0) return false;
  Kernel& k = K();
  if (base_file >= 0) {
    if (!PortPresent(k, base_file)) {
      errno = ENOENT;
      *result = -1;
      return true;
    }
    // The kernel lists the base and the ECP base (base + 0x400).
    const unsigned base = k.board->BaseAddress(base_file + 1);
    char text[32];
    // Base 0x378 gives 888, a tab, 1912 and a line feed.
    const int len = std::snprintf(text, sizeof text, "%u\t%u\n", base, base + 0x400);
    const int fd = memfd_create("base-addr", MFD_CLOEXEC);
    (void)!write(fd, text, static_cast<std::size_t>(len));
    // The write left the offset at the end; without the seek the reader would get end of file at
    // once. This descriptor is not entered in files, so the fake does not answer its ioctls.
    lseek(fd, 0, SEEK_SET);
    *result = fd;
    return true;
  }
  *result = k.OpenDevice(path, flags, PortPresent(k, device), Listed(k.settings.denied, device));
  if (*result >= 0) {
    OpenFile f;
    f.index = device;
    k.files[*result] = f;
  }
  return true;
}

// ---------------------------------------------------------------------------
// ioctl
// ---------------------------------------------------------------------------

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// Control and direction are kept apart in Port and meet here: control 0x0C with reverse set is
// written to register 2 as 0x2C.
void WriteControlToBoard(Kernel& k, const Port& port, std::uint64_t t_us) {
  k.board->WriteRegister(
      2, static_cast<std::uint8_t>(port.control | (port.reverse ? kReverseBit : 0)), t_us);
  k.PrintBoardMessages();
}

// parport_claim_or_block: sleeps until woken (never, here) or a signal.
int SleepUntilSignal() {
  pause();
  return Fail(EINTR);
}

// Registers the device if needed, then takes the port. A registration conflict gives ENXIO at
// once; a port held by another sleeps and gives EINTR.
int Claim(Kernel& k, int fd, OpenFile& f) {
  Port& port = k.ports[f.index];
  const bool other_driver = Listed(k.settings.busy, f.index);
  if (f.claimed) return Fail(EINVAL);
  if (!f.registered) {
    if (f.want_exclusive && (port.registered > 0 || other_driver)) return Fail(ENXIO);
    if (port.exclusive) return Fail(ENXIO);
    // Done before the sleep below and not undone by EINTR: a retried claim skips the ENXIO checks
    // and goes straight to waiting.
    f.registered = true;
    ++port.registered;
    // port.exclusive is false here, the check above having refused the other case, so this cannot
    // clear another device's mark.
    port.exclusive = f.want_exclusive;
  }
  if (Listed(k.settings.hang, f.index) || other_driver || port.claimed_by >= 0) {
    return SleepUntilSignal();
  }
  f.claimed = true;
  f.control_written = false;
  port.claimed_by = fd;
  // The port takes this descriptor's state, whatever the previous holder left. If one descriptor
  // releases with control 0x04 and a new one claims, the pins get 0x0C; the first one's next claim
  // brings 0x04 back.
  port.control = f.saved_control;
  port.reverse = f.saved_reverse;
  k.board->Open(f.index + 1);
  const std::uint64_t t = k.NowMicros();
  k.Log("claim restores control 0x" + Hex(port.control) + " @" + std::to_string(t));
  WriteControlToBoard(k, port, t);
  return 0;
}

void Release(Kernel& k, OpenFile& f) {
  Port& port = k.ports[f.index];
  f.saved_control = port.control;
  f.saved_reverse = port.reverse;
  f.claimed = false;
  port.claimed_by = -1;
}

const char* Name(unsigned long request) {
  switch (request) {
    case PPEXCL:
      return "PPEXCL";
    case PPCLAIM:
      return "PPCLAIM";
    case PPRELEASE:
      return "PPRELEASE";
    case PPDATADIR:
      return "PPDATADIR";
    case PPRSTATUS:
      return "PPRSTATUS";
    case PPRDATA:
      return "PPRDATA";
    case PPWDATA:
      return "PPWDATA";
    case PPRCONTROL:
      return "PPRCONTROL";
    case PPWCONTROL:
      return "PPWCONTROL";
    default:
      return "other";
  }
}

// The register traffic is too much for the log; the rest is logged.
bool IsRegisterTraffic(unsigned long request) {
  return request == PPRSTATUS || request == PPRDATA || request == PPWDATA ||
         request == PPRCONTROL || request == PPWCONTROL;
}

// Reached only with the port claimed. arg points to one unsigned char, except for PPDATADIR, where
// it points to an int.
int RegisterIoctl(Kernel& k, OpenFile& f, unsigned long request, void* arg) {
  Port& port = k.ports[f.index];
  auto* byte = static_cast<unsigned char*>(arg);
  const std::uint64_t t = k.NowMicros();
  switch (request) {
    case PPRSTATUS:
      *byte = k.board->ReadRegister(1, t);
      return 0;
    case PPRDATA:
      *byte = k.board->ReadRegister(0, t);
      return 0;
    case PPWDATA:
      k.board->WriteRegister(0, *byte, t);
      k.PrintBoardMessages();
      return 0;
    case PPRCONTROL:
      *byte = port.control;
      return 0;
    case PPWCONTROL:
      // Bit 5 can switch the lines to input but not back: after 0x2C, a write of 0x0C leaves
      // reverse set until PPDATADIR with 0 or a claim that restores false.
      if (*byte & kReverseBit) port.reverse = true;
      port.control = *byte & kControlBits;
      if (!f.control_written) {
        f.control_written = true;
        k.Log("first PPWCONTROL 0x" + Hex(*byte) + " @" + std::to_string(t));
      }
      WriteControlToBoard(k, port, t);
      return 0;
    case PPDATADIR:
      port.reverse = *static_cast<int*>(arg) != 0;
      WriteControlToBoard(k, port, t);
      return 0;
    default:
      return Fail(ENOTTY);
  }
}

int FakeIoctl(Kernel& k, int fd, OpenFile& f, unsigned long request, void* arg) {
  switch (request) {
    case PPEXCL:
      // registered stays true after PPRELEASE, so a descriptor cannot become exclusive between two
      // claims either.
      if (f.registered) return f.want_exclusive ? 0 : Fail(EINVAL);
      f.want_exclusive = true;
      return 0;
    case PPCLAIM:
      return Claim(k, fd, f);
    default:
      break;
  }
  if (!f.claimed) return Fail(EINVAL);
  if (request == PPRELEASE) {
    Release(k, f);
    return 0;
  }
  return RegisterIoctl(k, f, request, arg);
}

// The interposed calls' answers (see interpose/real_calls.h).

bool AnswerIoctl(int fd, unsigned long request, void* arg, int* result) {
  // g_kernel directly and not K(): an ioctl on some other descriptor must not set the fake up.
  Kernel* k = g_kernel;
  if (k == nullptr) return false;
  auto it = k->files.find(fd);
  if (it == k->files.end()) return false;
  *result = FakeIoctl(*k, fd, it->second, request, arg);
  // Register ioctls are logged only when they fail; PPDATADIR is not among them and is logged each
  // time.
  if (!IsRegisterTraffic(request) || *result != 0) {
    k->LogResult(std::string("ioctl ") + Name(request), *result);
  }
  return true;
}

// Closing the descriptor releases the claim and unregisters the device.
void AnswerClose(int fd) {
  Kernel* k = g_kernel;
  if (k == nullptr) return;
  auto it = k->files.find(fd);
  if (it == k->files.end()) return;
  OpenFile& f = it->second;
  Port& port = k->ports[f.index];
  // Must come before the erase, which destroys f; it also frees claimed_by for the next claim.
  if (f.claimed) Release(*k, f);
  if (f.registered) {
    --port.registered;
    // An exclusive device is the only one registered, so no other still needs the mark. A
    // descriptor that asked for PPEXCL but never registered does not get here.
    if (f.want_exclusive) port.exclusive = false;
  }
  k->files.erase(it);
  k->Log("close");
  k->WriteDump();
}

}  // namespace

void Reset(const simport::SimSettings& board, const Settings& settings) {
  Install(board, settings);
}

sim::Board& Board() {
  return *K().board;
}

}  // namespace ppdev_fake

// ---------------------------------------------------------------------------
// The interposed calls
// ---------------------------------------------------------------------------

INTERPOSE_DEVICE(ppdev_fake::FakeOpen, ppdev_fake::AnswerIoctl, ppdev_fake::AnswerClose)
