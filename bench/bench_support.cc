#include "bench/bench_support.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ds1620/ds1620.h"
#include "host/clock.h"
#include "lcd/lcd.h"
#include "port/lpt.h"
#include "port/port_backend.h"
#include "simport/sim_backend.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace

std::string BesideMe(const char* name) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return name;
  const std::string path(self, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + name;
}

double CpuSecondsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // Fields after the name: state is the 3rd of the line; utime the 14th.
  for (int i = 3; i < 14; ++i) fields >> field;
  unsigned long long utime = 0, stime = 0;
  fields >> utime >> stime;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

PtyChild::PtyChild(const std::string& program, const std::vector<std::string>& env) {
  std::vector<std::string> env_store = env;
  env_store.push_back("TERM=xterm");
  winsize ws{};
  ws.ws_row = 30;
  ws.ws_col = 100;
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (pid_ == 0) {
    for (std::string& e : env_store) putenv(e.data());
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    std::perror(program.c_str());
    _exit(127);
  }
}

PtyChild::~PtyChild() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
}

void PtyChild::Type(const char* keys) {
  if (write(master_, keys, std::strlen(keys)) < 0) std::perror("write");
}

bool PtyChild::WaitFor(const std::string& text, double timeout_s) {
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(timeout_s));
  for (;;) {
    const auto at = out_.find(text);
    if (at != std::string::npos) {
      out_.erase(0, at + text.size());
      return true;
    }
    if (Clock::now() >= end) return false;
    ReadSome(5);
  }
}

void PtyChild::Drain(double seconds) {
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(seconds));
  while (Clock::now() < end) ReadSome(20);
  out_.clear();
}

int PtyChild::Wait() {
  for (int i = 0; i < 500; ++i) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      return status;
    }
    if (r < 0) break;
    ReadSome(10);
  }
  return -1;
}

void PtyChild::ReadSome(int timeout_ms) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return;
  char buf[4096];
  const ssize_t n = read(master_, buf, sizeof buf);
  if (n > 0) out_.append(buf, static_cast<std::size_t>(n));
}

CpuUse CpuWhileDraining(PtyChild& child, double seconds) {
  const double cpu0 = CpuSecondsOf(child.pid());
  const auto t0 = Clock::now();
  child.Drain(seconds);
  const double cpu1 = CpuSecondsOf(child.pid());
  return {cpu1 - cpu0, SecondsSince(t0)};
}

void StartThermostat(const char* temperature) {
  sim::BoardConfig config;
  config.eeprom_path = "";
  config.view = "none";
  config.temperature = temperature;
  StartThermostatOn(simport::MakeSimBackend(config));
}

void StartThermostatOn(std::unique_ptr<lpt::PortBackend> backend) {
  lpt::SetPortBackend(std::move(backend));
  char name[] = "thermopanel";
  char* argv[] = {name, nullptr};
  PortSelect(1, argv);
  LCDInit();
  DS1620Config(0x00);
  DS1620CommandOnly(kDs1620StartConvert);
  delay(1000);
}

}  // namespace bench
