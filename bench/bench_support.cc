// SPDX-License-Identifier: MIT
#include "bench/bench_support.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ds1620/ds1620.h"
#include "host/clock.h"
#include "lcd/lcd.h"
#include "port/backend_select.h"
#include "port/contract/port_backend.h"
#include "port/lpt.h"
#include "simport/board_from_settings.h"
#include "simport/sim_backend.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace

// Returns -1 when the stat text has no closing parenthesis, as when the process is gone and the
// read yields an empty string.
double CpuSecondsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The process name may itself contain spaces or parentheses, so only the last one reliably ends
  // it.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // Fields after the name: state is the 3rd of the line; utime the 14th.
  for (int i = 3; i < 14; ++i) fields >> field;
  // The loop has consumed fields 3 to 13, so the next two extracted are utime and stime.
  unsigned long long utime = 0, stime = 0;
  fields >> utime >> stime;
  // Both are in clock ticks: at 100 ticks a second, 250 ticks give 2.5 s.
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

CpuUse CpuWhileDraining(testsupport::PtySession& child, double seconds) {
  const double cpu0 = CpuSecondsOf(child.pid());
  const auto t0 = Clock::now();
  // Draining also keeps the child from blocking on a full terminal buffer.
  child.Drain(Seconds(seconds));
  const double cpu1 = CpuSecondsOf(child.pid());
  return {cpu1 - cpu0, SecondsSince(t0)};
}

namespace {
simport::SimSettings ThermostatBoard(const char* temperature) {
  simport::SimSettings config;
  config.view = "none";
  config.temperature = temperature;
  return config;
}
}  // namespace

Thermostat::Thermostat(const char* temperature)
    : board_(simport::MakeBoard(ThermostatBoard(temperature))) {
  StartThermostatOn(simport::MakeSimBackend(board_));
}

void StartThermostatOn(std::unique_ptr<lpt::PortBackend> backend) {
  // Installed first, so that the start-up calls below run on this backend.
  lpt::SetPortBackend(std::move(backend));
  char name[] = "thermopanel";
  char* argv[] = {name, nullptr};
  PortSelect(1, argv);
  LCDInit();
  DS1620Config(0x00);
  DS1620CommandOnly(kDs1620StartConvert);
  // Gives the first conversion time to finish before a pass reads the temperature.
  delay(1000);
}

Thermostat::~Thermostat() {
  // Runs before board_ is destroyed, so the port drops its backend while the board still exists.
  lpt::SetPortBackend(nullptr);
}

}  // namespace bench
