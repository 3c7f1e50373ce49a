// SPDX-License-Identifier: MIT
// Printer-port access as the drivers see it: the base address of a port and
// byte reads and writes of its three registers.
//
// Which machine stands behind these calls is chosen once per run by the
// environment variable LPT_BACKEND (see port_backend.h): the kernel's ppdev
// driver (default), direct x86 port I/O, the lines of a GPIO chip, or the
// built-in simulated add-on.
// The drivers cannot tell them apart. However the program ends, a port left
// with E high (control bit 0 clear) gets E low before it is given back.
#pragma once

#include <cstdint>

// The I/O base address of printer port n (1 to 4), or 0 when the port is
// absent or cannot be used. Never fails otherwise; when the port exists but
// cannot be had (permissions, busy), one line on standard error says why and
// the result is 0. Opens (and for ppdev claims) the port for the rest of the
// run. Does not block on a port held by someone else.
std::uint16_t PrinterPortBase(int n);

// Writes one byte to one of the three registers (base, base+1, base+2) of the
// port last returned by PrinterPortBase, at once and in program order.
// Any other address is a programming fault: the program ends with a message
// on standard error and no hardware is touched.
void IoWriteByte(std::uint16_t address, std::uint8_t value);

// The present value of one of the three registers. Reading the control
// register gives back the control bits last written. Same address rule as
// IoWriteByte.
std::uint8_t IoReadByte(std::uint16_t address);
