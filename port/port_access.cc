// SPDX-License-Identifier: MIT
// Routes the drivers' register accesses to the backend in use, and refuses any
// address outside the opened port's three registers before it reaches a
// machine.
#include "port/port_access.h"

#include <cstdio>
#include <cstdlib>

#include "host/program_name.h"
#include "port/contract/port_backend.h"

namespace {

std::uint16_t g_open_base = 0;  // base of the port last opened, 0 = none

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
}
}  // namespace lpt

std::uint16_t PrinterPortBase(int n) {
  if (n < 1 || n > 4) {
    g_open_base = 0;  // nothing is open any more
    return 0;
  }
  g_open_base = lpt::ActivePortBackend().Open(n);
  return g_open_base;
}

void IoWriteByte(std::uint16_t address, std::uint8_t value) {
  const int reg = RegisterOf(address, "write");
  lpt::ActivePortBackend().Write(reg, value);
}

std::uint8_t IoReadByte(std::uint16_t address) {
  const int reg = RegisterOf(address, "read");
  return lpt::ActivePortBackend().Read(reg);
}
