// SPDX-License-Identifier: MIT
// Routes the drivers' register accesses to the backend in use, and refuses any
// address outside the opened port's three registers before it reaches a
// machine.
//
// A program that ends while E is high (an ending signal acted on inside an
// LCD write, between E's rise and its fall) has E brought low before the
// backend gives the port back, so no backend leaves the LCD's strobe
// raised: the HD44780 then latches the byte on the bus, the one that was
// being written. Nothing else of the port is changed at the end.
#include "port/port_access.h"

#include <cstdio>
#include <cstdlib>

#include "host/exit_hooks.h"
#include "host/program_name.h"
#include "port/backend_select.h"
#include "port/contract/held_device.h"
#include "port/contract/port_backend.h"
#include "port/lpt.h"

namespace {

std::uint16_t g_open_base = 0;  // base of the port last opened, 0 = none
// The control register as the program last wrote it; -1 = not written since
// the port was opened (the program has moved no line: nothing to drop).
int g_control_written = -1;

// Runs before the backend's own end: the hook is registered after the
// backend has opened the port, and the hooks run newest first. A device that
// has failed a call already (unbound, unplugged) is left alone.
void DropEnableAtEnd() {
  if (g_open_base == 0 || g_control_written < 0 || lpt::ADeviceCallFailed()) return;
  const auto control = static_cast<std::uint8_t>(g_control_written);
  if ((control & kLcdEnableMask) != 0) return;  // set: E is low already
  // Never a backend made anew at the end: only the one that holds the port.
  lpt::PortBackend* backend = lpt::InstalledPortBackend();
  if (backend == nullptr) return;
  backend->Write(lpt::kControlRegister, static_cast<std::uint8_t>(control | kLcdEnableMask));
}

int RegisterOf(std::uint16_t address, const char* what) {
  if (g_open_base != 0 && address >= g_open_base && address <= g_open_base + 2) {
    return address - g_open_base;
  }
  std::fprintf(stderr,
               "%s: internal error: %s of I/O address 0x%04X, which is not a register of the open "
               "printer port (base 0x%04X)\n",
               host::ProgramName(), what, address, g_open_base);
  std::abort();
}

}  // namespace

namespace lpt {
void ForgetOpenPort() {
  g_open_base = 0;
  g_control_written = -1;
}
}  // namespace lpt

std::uint16_t PrinterPortBase(int n) {
  if (n < 1 || n > 4) {
    g_open_base = 0;  // nothing is open any more
    return 0;
  }
  g_open_base = lpt::ActivePortBackend().Open(n);
  g_control_written = -1;
  if (g_open_base != 0) {
    static const bool hooked = (host::AtProgramEnd(DropEnableAtEnd), true);
    (void)hooked;
  }
  return g_open_base;
}

void IoWriteByte(std::uint16_t address, std::uint8_t value) {
  const int reg = RegisterOf(address, "write");
  // Noted before the write: a program that ends inside it has E brought
  // low all the same.
  if (reg == lpt::kControlRegister) g_control_written = value;
  lpt::ActivePortBackend().Write(reg, value);
}

std::uint8_t IoReadByte(std::uint16_t address) {
  const int reg = RegisterOf(address, "read");
  return lpt::ActivePortBackend().Read(reg);
}
