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

#include "tests/support/interpose/fake_board.h"
#include "tests/support/interpose/real_calls.h"

namespace ppdev_fake {
namespace {

constexpr int kPorts = 4;
constexpr unsigned char kInitialControl = 0x0C;  // parport_pc_init_state: INIT, SELECT IN
constexpr unsigned char kControlBits = 0x0F;
constexpr unsigned char kReverseBit = 0x20;

using interpose::RealClose;
using interpose::RealOpen;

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

std::uint64_t NowMicros(const Kernel& k) {
  return k.NowMicros();
}

std::vector<int> NumberList(const char* text) {
  std::vector<int> out;
  if (text == nullptr) return out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p >= '0' && *p <= '9') out.push_back(*p - '0');
  }
  return out;
}

bool Listed(const std::vector<int>& list, int index) {
  return std::find(list.begin(), list.end(), index) != list.end();
}

void Log(Kernel& k, const std::string& line) {
  k.Log(line);
}

void Install(const sim::BoardConfig& config, const Settings& settings) {
  Kernel* k = new Kernel;
  k->Begin(config, settings.log_path, "ppdev_fake");
  k->settings = settings;
  Kernel* old = g_kernel;
  g_kernel = k;
  k->board = std::make_unique<sim::Board>(config);
  k->PrintBoardMessages();
  delete old;
}

Kernel& K() {
  if (g_kernel == nullptr) {
    std::vector<std::string> problems;
    // A test double under test programs: never privileged.
    const sim::BoardConfig config = sim::BoardConfig::FromEnvironment(&problems, false);
    for (const std::string& p : problems) std::fprintf(stderr, "ppdev_fake: %s\n", p.c_str());
    Settings s;
    s.denied = NumberList(std::getenv("PPDEV_FAKE_DENY"));
    s.busy = NumberList(std::getenv("PPDEV_FAKE_BUSY"));
    s.hang = NumberList(std::getenv("PPDEV_FAKE_HANG"));
    if (const char* log = std::getenv("PPDEV_FAKE_LOG")) s.log_path = log;
    Install(config, s);
  }
  return *g_kernel;
}

bool PortPresent(Kernel& k, int index) {
  return index >= 0 && index < kPorts && k.board->BaseAddress(index + 1) != 0;
}

struct DumpAtExit {
  ~DumpAtExit() {
    if (g_kernel != nullptr) g_kernel->WriteDump();
  }
} g_dump_at_exit;

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

// "/proc/sys/dev/parport/parportN/base-addr" -> N, else -1.
int BaseAddrIndex(const char* path) {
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
    const int len = std::snprintf(text, sizeof text, "%u\t%u\n", base, base + 0x400);
    const int fd = memfd_create("base-addr", MFD_CLOEXEC);
    (void)!write(fd, text, static_cast<std::size_t>(len));
    lseek(fd, 0, SEEK_SET);
    *result = fd;
    return true;
  }
  std::string line = std::string("open ") + path;
  if (!PortPresent(k, device)) {
    errno = ENOENT;
    *result = -1;
  } else if (Listed(k.settings.denied, device)) {
    errno = EACCES;
    *result = -1;
  } else {
    *result = RealOpen("/dev/null", O_RDWR | (flags & O_CLOEXEC), 0);
    if (*result >= 0) {
      OpenFile f;
      f.index = device;
      k.files[*result] = f;
    }
  }
  Log(k, line + (*result < 0 ? std::string(" = ") + strerrorname_np(errno) : " = ok"));
  return true;
}

// ---------------------------------------------------------------------------
// ioctl
// ---------------------------------------------------------------------------

int Fail(int err) {
  errno = err;
  return -1;
}

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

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

int Claim(Kernel& k, int fd, OpenFile& f) {
  Port& port = k.ports[f.index];
  const bool other_driver = Listed(k.settings.busy, f.index);
  if (f.claimed) return Fail(EINVAL);
  if (!f.registered) {
    if (f.want_exclusive && (port.registered > 0 || other_driver)) return Fail(ENXIO);
    if (port.exclusive) return Fail(ENXIO);
    f.registered = true;
    ++port.registered;
    port.exclusive = f.want_exclusive;
  }
  if (Listed(k.settings.hang, f.index) || other_driver || port.claimed_by >= 0) {
    return SleepUntilSignal();
  }
  f.claimed = true;
  f.control_written = false;
  port.claimed_by = fd;
  port.control = f.saved_control;
  port.reverse = f.saved_reverse;
  k.board->Open(f.index + 1);
  const std::uint64_t t = NowMicros(k);
  Log(k, "claim restores control 0x" + Hex(port.control) + " @" + std::to_string(t));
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

int RegisterIoctl(Kernel& k, OpenFile& f, unsigned long request, void* arg) {
  Port& port = k.ports[f.index];
  auto* byte = static_cast<unsigned char*>(arg);
  const std::uint64_t t = NowMicros(k);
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
      if (*byte & kReverseBit) port.reverse = true;
      port.control = *byte & kControlBits;
      if (!f.control_written) {
        f.control_written = true;
        Log(k, "first PPWCONTROL 0x" + Hex(*byte) + " @" + std::to_string(t));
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

}  // namespace

void Reset(const sim::BoardConfig& board, const Settings& settings) {
  Install(board, settings);
}

sim::Board& Board() {
  return *K().board;
}

}  // namespace ppdev_fake

// ---------------------------------------------------------------------------
// The interposed calls
// ---------------------------------------------------------------------------

INTERPOSE_OPEN_FAMILY(ppdev_fake::FakeOpen)

extern "C" {

int ioctl(int fd, unsigned long request, ...) __THROW {
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  ppdev_fake::Kernel* k = ppdev_fake::g_kernel;
  if (k != nullptr) {
    auto it = k->files.find(fd);
    if (it != k->files.end()) {
      const int result = ppdev_fake::FakeIoctl(*k, fd, it->second, request, arg);
      if (!ppdev_fake::IsRegisterTraffic(request) || result != 0) {
        const int err = errno;
        char line[96];
        std::snprintf(line, sizeof line, "ioctl %s = %s", ppdev_fake::Name(request),
                      result == 0 ? "ok" : strerrorname_np(err));
        ppdev_fake::Log(*k, line);
        errno = err;
      }
      return result;
    }
  }
  return interpose::RealIoctl(fd, request, arg);
}

int close(int fd) {
  ppdev_fake::Kernel* k = ppdev_fake::g_kernel;
  if (k != nullptr) {
    auto it = k->files.find(fd);
    if (it != k->files.end()) {
      ppdev_fake::OpenFile& f = it->second;
      ppdev_fake::Port& port = k->ports[f.index];
      if (f.claimed) ppdev_fake::Release(*k, f);
      if (f.registered) {
        --port.registered;
        if (f.want_exclusive) port.exclusive = false;
      }
      k->files.erase(it);
      ppdev_fake::Log(*k, "close");
      k->WriteDump();
    }
  }
  return interpose::RealClose(fd);
}

}  // extern "C"
