// SPDX-License-Identifier: MIT
// The machines behind port_access.h: the contract every backend follows.
//
//   Open(n)        opens printer port n (1 to 4) for the rest of the run and
//                  returns its I/O base address, or 0 when the port is absent
//                  or cannot be had; in the second case it has written one
//                  line on standard error naming the device and the reason.
//                  Never blocks on a port that someone else holds.
//   Read(reg)      register 0 data, 1 status, 2 control of the opened port.
//                  Cannot fail once Open succeeded (a fault of the machine
//                  ends the program with a message). A read sees every write
//                  before it: a backend that holds writes back sends them
//                  before it reads the pins.
//   Write(reg, v)  likewise. When the value reaches the pins is the
//                  backend's write_arrival(): at once, or held back until the
//                  next wait or status read, whichever comes first.
//   BeforeWait(ms) the program is about to wait ms milliseconds
//                  (host::kUntilInput: for a key or a line, any time), its
//                  deadline fixed already: what the backend held back goes
//                  out now, and work that can wait is done inside the wait
//                  instead of lengthening the drivers' timings. The port
//                  layer calls it for the backend in use at every wait the
//                  host announces (host/idle_wait.h).
// Read, Write and BeforeWait are only called after a successful Open. What
// a backend holds for the run it gives back at the program's end, however
// it ends (held_device.h), after what it held back has gone out.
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

// When a write reaches the pins.
enum class WriteArrival {
  kAtOnce,               // before Write returns
  kByTheNextWaitOrRead,  // at the next BeforeWait or status Read at the latest
};

class PortBackend {
 public:
  virtual ~PortBackend() = default;
  virtual std::uint16_t Open(int n) = 0;
  virtual std::uint8_t Read(int reg) = 0;
  virtual void Write(int reg, std::uint8_t value) = 0;
  virtual void BeforeWait(int /*wait_ms*/) {}
  virtual WriteArrival write_arrival() const { return WriteArrival::kAtOnce; }
};

}  // namespace lpt
