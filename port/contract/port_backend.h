// SPDX-License-Identifier: MIT
// The machines behind port_access.h.
//
// Every backend follows one contract:
//   Open(n)      opens printer port n (1 to 4) for the rest of the run and
//                returns its I/O base address, or 0 when the port is absent
//                or cannot be had; in the second case it has written one line
//                on standard error naming the device and the reason. Never
//                blocks on a port that someone else holds.
//   Read(reg)    register 0 data, 1 status, 2 control of the opened port.
//                Cannot fail once Open succeeded (a fault of the machine ends
//                the program with a message).
//   Write(reg,v) likewise.
// Read and Write are only called after a successful Open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "board/register_lines.h"

namespace lpt {

// The registers by their offset from the port's base (board/register_lines.h).
using board::kControlRegister;
using board::kDataRegister;
using board::kStatusRegister;
using board::Register;

class PortBackend {
 public:
  virtual ~PortBackend() = default;
  virtual std::uint16_t Open(int n) = 0;
  virtual std::uint8_t Read(int reg) = 0;
  virtual void Write(int reg, std::uint8_t value) = 0;
};

// Linux ppdev: LPT n is /dev/parport(n-1), claimed exclusively.
std::unique_ptr<PortBackend> MakePpdevBackend();
// Direct port I/O (x86, root): BIOS table through /dev/mem, ioperm, inb/outb.
std::unique_ptr<PortBackend> MakeDirectIoBackend();
// The board on GPIO lines (LPT_GPIO_CHIP, LPT_GPIO_LINES): gpio_backend.h.
std::unique_ptr<PortBackend> MakeGpioBackend();
// The board on a USB adapter in MPSSE mode (LPT_FTDI_*): ftdi_backend.h.
// Only in a build with libftdi1 (LPTDEMO_HAVE_FTDI).
std::unique_ptr<PortBackend> MakeFtdiBackend();

// Backends that live outside this layer (the simulated add-on) join the
// choice by name before the first port access; the program's entry point
// registers them. A name of the table (backend_table.h) gets its factory
// there; another name joins the table. A name registered twice keeps the
// last factory.
using BackendFactory = std::unique_ptr<PortBackend> (*)();
void RegisterBackend(const char* name, BackendFactory factory);

// The backend named by LPT_BACKEND ("ppdev" when unset), from the table of
// backend_table.h. An unknown name ends the program with a message on
// standard error naming the choices; so does a backend this program or
// build lacks (saying why), and any name but ppdev when the program runs
// with raised privileges (host/privilege.h).
std::unique_ptr<PortBackend> MakeBackendFromEnvironment();

// Replaces the backend for the rest of the run (tests). Resets the opened port.
void SetPortBackend(std::unique_ptr<PortBackend> backend);

// The backend in use, made from the environment on first use.
PortBackend& ActivePortBackend();

}  // namespace lpt
