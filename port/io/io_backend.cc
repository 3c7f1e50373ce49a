// SPDX-License-Identifier: MIT
// The printer port by direct x86 port I/O, as the programs did on a PC
// without an operating system in the way: the BIOS printer-port table for the
// base address, then inb/outb on the three registers.
//
// Needs root (CAP_SYS_RAWIO) for /dev/mem and ioperm, and a kernel without
// lockdown. Kernels with STRICT_DEVMEM read the BIOS data area as zeros; the
// kernel's own list of ports (/proc/sys/dev/parport/parportN/base-addr) then
// stands in for the table, LPT n being parport(n-1) as with ppdev.
#include "port/io/io_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/program_name.h"
#include "port/contract/parport_proc.h"
#include "port/contract/port_backend.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define LPTDEMO_HAVE_PORT_IO 1
#else
#define LPTDEMO_HAVE_PORT_IO 0
#endif

namespace lpt {
namespace {

#if LPTDEMO_HAVE_PORT_IO

// The BIOS data area's printer-port table: four 16-bit words at physical
// address 0x408 (segment 0x0040, offset 0x0008), LPT1 first, 0 = absent.
constexpr off_t kBiosPrinterTable = 0x408;

// The base address of LPT n from the BIOS table, or 0; *why gets the reason
// when the table could not be read at all.
std::uint16_t BiosBase(int n, std::string* why) {
  const int fd = open("/dev/mem", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::string("/dev/mem: ") + std::strerror(errno);
    return 0;
  }
  unsigned char table[8];
  const ssize_t got = pread(fd, table, sizeof table, kBiosPrinterTable);
  const int err = errno;
  close(fd);
  if (got != static_cast<ssize_t>(sizeof table)) {
    *why = std::string("/dev/mem: ") + (got < 0 ? std::strerror(err) : "short read");
    return 0;
  }
  *why = "BIOS table: no entry";
  return static_cast<std::uint16_t>(table[2 * (n - 1)] | table[2 * (n - 1) + 1] << 8);
}

class DirectIoBackend : public PortBackend {
 public:
  std::uint16_t Open(int n) override {
    base_ = 0;
    std::string bios_why, kernel_why;
    std::uint16_t base = BiosBase(n, &bios_why);
    if (base == 0)
      base = ReadParportBase(ParportBaseFile(kParportProcDir, n), &kernel_why).value_or(0);
    if (base == 0) {
      std::fprintf(stderr, "%s: LPT%d: no base address (%s; %s)\n", host::ProgramName(), n,
                   bios_why.c_str(), kernel_why.c_str());
      return 0;
    }
    if (ioperm(base, 3, 1) != 0) {
      std::fprintf(stderr,
                   "%s: LPT%d at 0x%X: ioperm: %s (direct port I/O needs root or "
                   "CAP_SYS_RAWIO and no kernel lockdown; LPT_BACKEND=ppdev does not)\n",
                   host::ProgramName(), n, base, std::strerror(errno));
      return 0;
    }
    base_ = base;
    return base;
  }

  std::uint8_t Read(int reg) override { return inb(static_cast<unsigned short>(base_ + reg)); }

  void Write(int reg, std::uint8_t value) override {
    outb(value, static_cast<unsigned short>(base_ + reg));
  }

 private:
  std::uint16_t base_ = 0;
};

#else  // no x86 I/O ports on this machine

class DirectIoBackend : public PortBackend {
 public:
  std::uint16_t Open(int) override {
    std::fprintf(stderr,
                 "%s: LPT_BACKEND=io: direct port I/O is not supported on this machine "
                 "(use LPT_BACKEND=ppdev)\n",
                 host::ProgramName());
    return 0;
  }
  std::uint8_t Read(int) override { std::abort(); }
  void Write(int, std::uint8_t) override { std::abort(); }
};

#endif

}  // namespace

std::unique_ptr<PortBackend> MakeDirectIoBackend() {
  return std::make_unique<DirectIoBackend>();
}

const BackendEntry& DirectIoBackendRow() {
  static const BackendEntry row{
      "io", "direct port I/O (x86, root only)", MakeDirectIoBackend, nullptr, {}};
  return row;
}

}  // namespace lpt
