// What the benchmarks share: the real binaries beside them run under a
// pseudo-terminal, a child's CPU time from /proc, and thermopanel's start-up
// on the simulated add-on for passes run in the benchmark's own process.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "port/port_backend.h"

namespace bench {

// The program `name` in the folder of this benchmark's own binary.
std::string BesideMe(const char* name);

// utime + stime of a process so far, in seconds (clock-tick resolution).
double CpuSecondsOf(pid_t pid);

// A real binary under a 30 x 100 pseudo-terminal (TERM=xterm), killed when
// the object goes.
class PtyChild {
 public:
  // `env`: "NAME=value" settings added to the inherited environment.
  PtyChild(const std::string& program, const std::vector<std::string>& env);
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  pid_t pid() const { return pid_; }
  void Type(const char* keys);
  // Reads until `text` has come since the last call; false after timeout_s.
  bool WaitFor(const std::string& text, double timeout_s);
  // Keeps the terminal drained for a while (the program and the panel write
  // to it); what came is dropped.
  void Drain(double seconds);
  // The wait status once the program has ended, reading its terminal
  // meanwhile, for up to 5 s; -1 if it has not ended by then (it is killed
  // when the object goes).
  int Wait();

 private:
  void ReadSome(int timeout_ms);

  pid_t pid_ = -1;
  int master_ = -1;
  std::string out_;
};

// The child's CPU time and the real time over `seconds` of draining its
// terminal.
struct CpuUse {
  double cpu_s;
  double wall_s;
  double Percent() const { return 100.0 * cpu_s / wall_s; }
};
CpuUse CpuWhileDraining(PtyChild& child, double seconds);

// thermopanel's start-up on the simulated add-on (a volatile chip, no panel,
// the sensor at `temperature` as LPTSIM_TEMP takes it) on the clock in use,
// up to its first monitoring pass: port 1 and its waits, LCDInit, continuous
// conversion and the first conversion's second.
void StartThermostat(const char* temperature);
// The same start-up on `backend` (made the backend in use).
void StartThermostatOn(std::unique_ptr<lpt::PortBackend> backend);

}  // namespace bench
