// SPDX-License-Identifier: MIT
// What the benchmarks share: a child's CPU time from /proc while it runs under
// a pseudo-terminal (tests/support/pty_session.h), and thermopanel's start-up
// on the simulated add-on for passes run in the benchmark's own process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "port/contract/port_backend.h"
#include "sim/board.h"
#include "tests/support/pty_session.h"

namespace bench {

// `seconds` as the pseudo-terminal session's waits take it (whole ms).
inline std::chrono::milliseconds Seconds(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0 + 0.5));
}

// utime + stime of a process so far, in seconds (clock-tick resolution).
double CpuSecondsOf(pid_t pid);

// The child's CPU time and the real time over `seconds` of draining its
// terminal.
struct CpuUse {
  double cpu_s;
  double wall_s;
  double Percent() const { return 100.0 * cpu_s / wall_s; }
};
CpuUse CpuWhileDraining(testsupport::PtySession& child, double seconds);

// thermopanel started on a simulated add-on of its own (the EEPROM in
// memory, no panel, the sensor at `temperature` as LPTSIM_TEMP takes it), on
// the clock in use, up to its first monitoring pass: port 1 and its waits,
// LCDInit, continuous conversion and the first conversion's second. The board
// is behind the port for as long as the object lives.
class Thermostat {
 public:
  explicit Thermostat(const char* temperature);
  ~Thermostat();
  Thermostat(const Thermostat&) = delete;
  Thermostat& operator=(const Thermostat&) = delete;

  const sim::Board& board() const { return board_; }

 private:
  sim::Board board_;
};

// The same start-up on `backend`, made the backend in use (left in place).
void StartThermostatOn(std::unique_ptr<lpt::PortBackend> backend);

}  // namespace bench
