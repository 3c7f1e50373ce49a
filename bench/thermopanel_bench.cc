// thermopanel on the real clock and the simulated add-on: how much CPU the
// program takes while it sits at the menu running monitoring passes, how
// long a pass takes, and how long a key waits before the program acts on it.
//
// Part 1 runs the real binary (bin/thermopanel beside this program) under a
// pseudo-terminal for 20 s at the menu and reads its CPU time from
// /proc/<pid>/stat; then presses a key that only redraws the menu, many
// times at odd moments, and times the menu's return. Part 2 runs monitoring
// passes in this process and times them one by one.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ds1620/ds1620.h"
#include "host/clock.h"
#include "host/port_backend.h"
#include "host/port_sim.h"
#include "lcd/lcd.h"
#include "lpt/lpt.h"
#include "thermopanel/monitoring.h"
#include "thermopanel/panel_state.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

std::string BesideMe(const char* name) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return name;
  std::string path(self, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + name;
}

// utime + stime of a process, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

class Child {
 public:
  explicit Child(const std::string& program) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ < 0) {
      std::perror("forkpty");
      std::exit(1);
    }
    if (pid_ == 0) {
      setenv("LPT_BACKEND", "sim", 1);
      setenv("LPTSIM_EEPROM", "none", 1);
      setenv("LPTSIM_VIEW", "none", 1);
      setenv("LPTSIM_TEMP", "23.5", 1);
      setenv("TERM", "xterm", 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      std::perror(program.c_str());
      _exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }
  pid_t pid() const { return pid_; }
  void Type(const char* keys) {
    if (write(master_, keys, std::strlen(keys)) < 0) std::perror("write");
  }
  // Reads until `text` has come since the last call, or the timeout.
  bool WaitFor(const std::string& text, Clock::duration timeout) {
    const auto end = Clock::now() + timeout;
    for (;;) {
      const auto at = out_.find(text);
      if (at != std::string::npos) {
        out_.erase(0, at + text.size());
        return true;
      }
      if (Clock::now() >= end) return false;
      ReadSome(10);
    }
  }
  void Drain(Clock::duration d) {
    const auto end = Clock::now() + d;
    while (Clock::now() < end) ReadSome(50);
    out_.clear();
  }
  int Wait() {
    int status = 0;
    for (int i = 0; i < 500 && waitpid(pid_, &status, WNOHANG) == 0; ++i) ReadSome(10);
    pid_ = -1;
    return status;
  }

 private:
  void ReadSome(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return;
    char buf[4096];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) out_.append(buf, static_cast<std::size_t>(n));
  }
  pid_t pid_ = -1;
  int master_ = -1;
  std::string out_;
};

void RealBinary(double monitor_seconds, int presses) {
  const std::string program = BesideMe("thermopanel");
  Child child(program);
  if (!child.WaitFor("Choice: ", std::chrono::seconds(10))) {
    std::printf("thermopanel (%s) did not show its menu\n", program.c_str());
    std::exit(1);
  }
  child.Drain(std::chrono::seconds(1));  // the first pass and its redraw
  const double cpu0 = CpuSeconds(child.pid());
  const auto t0 = Clock::now();
  child.Drain(
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(monitor_seconds)));
  const double cpu1 = CpuSeconds(child.pid());
  const double wall = Seconds(Clock::now() - t0);
  std::printf("monitoring at the menu, real binary: %.3f s CPU in %.1f s = %.2f %% of one core\n",
              cpu1 - cpu0, wall, 100.0 * (cpu1 - cpu0) / wall);

  // A key typed at a random moment of a pass; the menu comes back when the
  // pass in progress has ended.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pause_ms(150, 400);
  std::vector<double> latencies;
  for (int i = 0; i < presses; ++i) {
    child.Drain(std::chrono::milliseconds(pause_ms(random)));
    const auto typed = Clock::now();
    child.Type("x");
    if (!child.WaitFor("Choice: ", std::chrono::seconds(5))) break;
    latencies.push_back(Seconds(Clock::now() - typed) * 1000.0);
  }
  std::sort(latencies.begin(), latencies.end());
  double sum = 0;
  for (double l : latencies) sum += l;
  if (!latencies.empty()) {
    std::printf("key to menu redrawn (%zu presses): mean %.1f ms, median %.1f ms, max %.1f ms\n",
                latencies.size(), sum / static_cast<double>(latencies.size()),
                latencies[latencies.size() / 2], latencies.back());
  }
  child.Type("0");
  const int status = child.Wait();
  std::printf("exit: %s %d\n", WIFEXITED(status) ? "status" : "signal",
              WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
}

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void InProcessPasses(int passes) {
  sim::BoardConfig config;
  config.eeprom_path = "";
  config.view = "none";
  config.temperature = "23.5";
  host::SetPortBackend(host::MakeSimBackend(config));
  char name[] = "thermopanel_bench";
  char* argv[] = {name, nullptr};
  PortSelect(1, argv);
  LCDInit();
  DS1620Config(0x00);
  DS1620CommandOnly(kDs1620StartConvert);
  delay(1000);

  PanelState state;
  const auto r0 = Clock::now();
  MonitoringPass(state);  // the first: update and full redraw
  const double first_ms = Seconds(Clock::now() - r0) * 1000.0;

  std::vector<double> ms;
  const double cpu0 = ProcessCpuSeconds();
  const auto t0 = Clock::now();
  for (int i = 0; i < passes; ++i) {
    const auto start = Clock::now();
    MonitoringPass(state);
    ms.push_back(Seconds(Clock::now() - start) * 1000.0);
  }
  const double wall = Seconds(Clock::now() - t0);
  const double cpu = ProcessCpuSeconds() - cpu0;
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double m : ms) sum += m;
  std::printf("first pass (update and full redraw): %.2f ms\n", first_ms);
  std::printf(
      "quiet pass (%d, 111 ms of fixed waits): mean %.3f ms, min %.3f, median %.3f, "
      "max %.3f ms\n",
      passes, sum / passes, ms.front(), ms[ms.size() / 2], ms.back());
  std::printf("passes in this process: %.2f %% of one core\n", 100.0 * cpu / wall);
}

}  // namespace

int main(int argc, char** argv) {
  // A short run for a smoke check: thermopanel_bench --quick
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  RealBinary(quick ? 3.0 : 20.0, quick ? 5 : 30);
  InProcessPasses(quick ? 10 : 100);
  return 0;
}
