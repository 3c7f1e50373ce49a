// marquee on the real clock and the simulated add-on: how long a scroll step
// takes, what the program costs while it scrolls and while its menu idles,
// and how soon a key at the idle menu is acted on.
//
//   marquee_bench [seconds per window]     (default 4)
//
// Part 1 runs MarqueeMain on a thread of its own with a pipe as its standard
// input; this thread types into the pipe. Each shift instruction is timed at
// the falling edge of E that latches it; CPU shares are of the program's
// thread alone. Part 2 runs the real binary (bin/marquee beside this program)
// under a pseudo-terminal, without and with the simulator's panel, reads its
// CPU time from /proc/<pid>/stat and times a key at the idle menu until the
// menu is back on the screen. CPU shares are in percent of one core; each
// figure is printed with its goal.
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "console/key_stream.h"
#include "host/clock.h"
#include "marquee/marquee.h"
#include "port/port_backend.h"
#include "simport/sim_backend.h"

namespace {

std::uint64_t NowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u +
         static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

// The simulated add-on with a stopwatch on its pins.
class TimedPort : public lpt::PortBackend {
 public:
  explicit TimedPort(std::unique_ptr<lpt::PortBackend> inner) : inner_(std::move(inner)) {}

  std::uint16_t Open(int n) override { return inner_->Open(n); }
  std::uint8_t Read(int reg) override { return inner_->Read(reg); }
  void Write(int reg, std::uint8_t value) override {
    inner_->Write(reg, value);
    const std::uint64_t now = NowUs();
    if (armed_.exchange(false)) first_write_us_ = now;
    if (reg == lpt::kDataRegister) data_ = value;
    if (reg != lpt::kControlRegister) return;
    // Control bit 0 set drives E low: the module latches on that edge. Bit 1
    // set is RS low, an instruction.
    const bool e_low = (value & 0x01) != 0;
    if (e_low && !e_low_ && (value & 0x02) != 0 && (data_ == 0x18 || data_ == 0x1C)) {
      std::lock_guard<std::mutex> lock(mutex_);
      shifts_.push_back(now);
    }
    e_low_ = e_low;
  }

  // The next write's time is kept; FirstWriteUs() gives 0 until it comes.
  void Arm() {
    first_write_us_ = 0;
    armed_ = true;
  }
  std::uint64_t FirstWriteUs() const { return first_write_us_; }

  std::vector<std::uint64_t> ShiftsBetween(std::uint64_t from, std::uint64_t to) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::uint64_t> out;
    for (std::uint64_t t : shifts_) {
      if (t >= from && t <= to) out.push_back(t);
    }
    return out;
  }

 private:
  std::unique_ptr<lpt::PortBackend> inner_;
  std::uint8_t data_ = 0;
  bool e_low_ = true;
  std::atomic<bool> armed_{false};
  std::atomic<std::uint64_t> first_write_us_{0};
  std::mutex mutex_;
  std::vector<std::uint64_t> shifts_;
};

int g_keys = -1;  // write end of the program's standard input

void Type(const char* keys) {
  for (const char* p = keys; *p != '\0'; ++p) {
    if (write(g_keys, p, 1) != 1) std::abort();
  }
}

void Sleep(double seconds) {
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(seconds * 1e6)));
}

std::uint64_t ThreadCpuUs(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u +
         static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

struct Window {
  std::uint64_t from, to;
  double cpu_percent;
};

Window Measure(clockid_t program, double seconds) {
  Window w;
  const std::uint64_t cpu0 = ThreadCpuUs(program);
  w.from = NowUs();
  Sleep(seconds);
  w.to = NowUs();
  const std::uint64_t cpu1 = ThreadCpuUs(program);
  w.cpu_percent = 100.0 * static_cast<double>(cpu1 - cpu0) / static_cast<double>(w.to - w.from);
  return w;
}

void ReportSteps(std::FILE* out, TimedPort& timed, const Window& w, int rate, double cpu_goal) {
  const std::vector<std::uint64_t> t = timed.ShiftsBetween(w.from, w.to);
  const double nominal = rate + 4.0;
  if (t.size() < 3) {
    std::fprintf(out, "rate %4d: only %zu shifts seen\n", rate, t.size());
    return;
  }
  std::vector<double> periods;
  for (std::size_t i = 1; i < t.size(); ++i) periods.push_back((t[i] - t[i - 1]) / 1000.0);
  std::sort(periods.begin(), periods.end());
  const double mean = static_cast<double>(t.back() - t.front()) / 1000.0 / periods.size();
  std::fprintf(
      out,
      "rate %4d: %zu steps, period mean %.3f ms = %.4f x %.0f ms (min %.3f, median %.3f, max "
      "%.3f; goal: >= 1, close to 1)\n",
      rate, periods.size(), mean, mean / nominal, nominal, periods.front(),
      periods[periods.size() / 2], periods.back());
  std::fprintf(out, "rate %4d: CPU while scrolling %.2f %% of one core (goal <= %.1f %%)\n", rate,
               w.cpu_percent, cpu_goal);
}

// ---- Part 2: the real binary under a pseudo-terminal ----

void RealBinary(std::FILE* out, const char* view, double window) {
  const std::string program = testsupport::BinaryPath("marquee");
  testsupport::PtySession child(program, {.args = {},
                                          .env = {"LPT_BACKEND=sim", "LPTSIM_EEPROM=none",
                                                  std::string("LPTSIM_VIEW=") + view}});
  if (!child.WaitFor("Choice: ", bench::Seconds(10))) {
    std::fprintf(out, "%s did not show its menu\n", program.c_str());
    return;
  }
  child.Drain(bench::Seconds(1.0));
  const double idle = bench::CpuWhileDraining(child, std::max(window, 10.0)).Percent();
  // A key without an action at the idle menu, until the menu is back.
  std::vector<double> latency;
  for (int i = 0; i < 20; ++i) {
    const std::uint64_t typed = NowUs();
    child.Type("9");
    if (!child.WaitFor("Choice: ", bench::Seconds(10))) break;
    latency.push_back((NowUs() - typed) / 1000.0);
    child.Drain(bench::Seconds(0.05 + 0.0137 * i));
  }
  std::sort(latency.begin(), latency.end());
  child.Type("5");
  child.WaitFor("0 to quit) ", bench::Seconds(10));
  child.Type("10\r");
  child.WaitFor("Choice: ", bench::Seconds(10));
  child.Type("2");
  child.WaitFor("Choice: ", bench::Seconds(10));
  child.Drain(bench::Seconds(0.5));
  const double scrolling = bench::CpuWhileDraining(child, std::max(window, 10.0)).Percent();
  child.Type("0");
  child.Drain(bench::Seconds(0.3));
  std::fprintf(out, "real binary, LPTSIM_VIEW=%s: idle menu CPU %.3f %% (goal <= 0.3 %%)", view,
               idle);
  std::fprintf(out, ", scrolling at rate 10 CPU %.2f %% (goal <= 2 %%)\n", scrolling);
  if (!latency.empty()) {
    std::fprintf(out,
                 "real binary, LPTSIM_VIEW=%s: key at the idle menu to the menu redrawn: median "
                 "%.3f ms, max %.3f ms (%zu keys)\n",
                 view, latency[latency.size() / 2], latency.back(), latency.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double window = argc > 1 ? std::atof(argv[1]) : 4.0;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return 1;
  dup2(pipe_fds[0], STDIN_FILENO);
  close(pipe_fds[0]);
  g_keys = pipe_fds[1];

  // The program's menus go nowhere; the figures go to the real standard output.
  std::fflush(stdout);
  const int figures = dup(STDOUT_FILENO);
  std::FILE* out = fdopen(figures, "w");
  if (std::freopen("/dev/null", "w", stdout) == nullptr) {
    std::perror("marquee_bench: /dev/null");
    return 1;
  }

  sim::BoardConfig cfg;
  cfg.view = "none";
  sim::Board board(cfg);
  auto timed_owner = std::make_unique<TimedPort>(simport::MakeSimBackend(board));
  TimedPort& timed = *timed_owner;
  lpt::SetPortBackend(std::move(timed_owner));
  console::SetKeyStream(console::MakeStdinKeyStream());

  std::thread program([] {
    char name[] = "marquee";
    char* args[] = {name, nullptr};
    MarqueeMain(1, args);
  });
  clockid_t program_clock;
  pthread_getcpuclockid(program.native_handle(), &program_clock);

  Sleep(1.0);  // start-up: 410 ms of LCD writes
  const Window idle = Measure(program_clock, window);

  // Key latency at the idle menu: "4" rewrites the LCD, whose first write
  // (the clear instruction's byte) marks the moment the key was acted on.
  std::vector<double> latency;
  for (int i = 0; i < 20; ++i) {
    timed.Arm();
    const std::uint64_t typed = NowUs();
    Type("4");
    while (timed.FirstWriteUs() == 0) Sleep(0.00005);
    latency.push_back((timed.FirstWriteUs() - typed) / 1000.0);
    Sleep(0.3);  // the rewrite takes 130 ms
  }
  std::sort(latency.begin(), latency.end());

  Type("5");
  Sleep(0.1);
  Type("10\n");
  Sleep(0.1);
  Type("2");
  Sleep(0.5);
  const Window fast = Measure(program_clock, window);

  Type("5");
  Sleep(0.1);
  Type("200\n");
  Sleep(0.5);
  const Window slow = Measure(program_clock, std::max(window, 5.0));

  Type("0");
  program.join();
  lpt::SetPortBackend(nullptr);  // before the board goes

  std::fprintf(out, "marquee on the simulated add-on, real clock, windows of %.1f s\n", window);
  ReportSteps(out, timed, fast, 10, 2.0);
  ReportSteps(out, timed, slow, 200, 2.0);
  std::fprintf(out, "idle menu, scrolling off: CPU %.3f %% of one core (goal <= 0.3 %%)\n",
               idle.cpu_percent);
  std::fprintf(out, "key at the idle menu to action: median %.3f ms, max %.3f ms (%zu keys)\n",
               latency[latency.size() / 2], latency.back(), latency.size());
  std::fflush(out);
  // /proc CPU times come in clock ticks (10 ms): these windows are long.
  RealBinary(out, "none", window);
  RealBinary(out, "auto", window);
  std::fclose(out);
  return 0;
}
