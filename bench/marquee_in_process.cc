// SPDX-License-Identifier: MIT
#include "bench/marquee_in_process.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "console/key_stream.h"
#include "host/clock.h"
#include "marquee/marquee.h"
#include "port/backend_select.h"

namespace bench {
namespace {

// Runs marquee on a second thread and measures it from the calling thread. Keys go through a pipe
// that replaces standard input, so UseKeyPipe must succeed before TypeKeys is called. StartMarquee
// puts a TimedPort in front of the real backend; the marquee thread's writes pass through it and
// leave timestamps, which ReportSteps later picks out by the window that Measure returned.
int g_keys = -1;  // write end of the program's standard input

std::uint64_t ThreadCpuUs(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u +
         static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

}  // namespace

std::uint64_t NowUs() {
  return host::MonotonicNanos() / 1000u;
}

void TimedPort::Write(int reg, std::uint8_t value) {
  inner_->Write(reg, value);
  // Taken after the inner write returns, so the time spent in the backend counts towards the
  // latency.
  const std::uint64_t now = NowUs();
  // The exchange disarms in the same step, so later writes leave the stored time alone until the
  // next Arm.
  if (armed_.exchange(false)) first_write_us_ = now;
  if (reg == lpt::kDataRegister) data_ = value;
  if (reg != lpt::kControlRegister) return;
  // Control bit 0 set drives E low: the module latches on that edge. Bit 1
  // set is RS low, an instruction.
  const bool e_low = (value & 0x01) != 0;
  // Needs E to have been high before: e_low_ starts true, so a first control write with bit 0 set
  // is no edge. Control 0x03 after 0x02, with 0x18 on the data register, records one shift.
  if (e_low && !e_low_ && (value & 0x02) != 0 && (data_ == 0x18 || data_ == 0x1C)) {
    std::lock_guard<std::mutex> lock(mutex_);
    shifts_.push_back(now);
  }
  e_low_ = e_low;
}

std::vector<std::uint64_t> TimedPort::ShiftsBetween(std::uint64_t from, std::uint64_t to) {
  // The marquee thread may still be appending while this copies.
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::uint64_t> out;
  for (std::uint64_t t : shifts_) {
    if (t >= from && t <= to) out.push_back(t);
  }
  return out;
}

MarqueeThread StartMarquee(std::unique_ptr<lpt::PortBackend> inner) {
  auto timed = std::make_unique<TimedPort>(std::move(inner));
  MarqueeThread m;
  m.timed = timed.get();
  // Backend and key stream are in place before the thread starts, since MarqueeMain uses them from
  // its first steps.
  lpt::SetPortBackend(std::move(timed));
  console::SetKeyStream(console::MakeStdinKeyStream());
  m.thread = std::thread([] {
    char name[] = "marquee";
    char* args[] = {name, nullptr};
    MarqueeMain(1, args);
  });
  pthread_getcpuclockid(m.thread.native_handle(), &m.cpu_clock);
  return m;
}

bool UseKeyPipe() {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  dup2(pipe_fds[0], STDIN_FILENO);
  close(pipe_fds[0]);
  g_keys = pipe_fds[1];
  return true;
}

void TypeKeys(const char* keys) {
  for (const char* p = keys; *p != '\0'; ++p) {
    if (write(g_keys, p, 1) != 1) std::abort();
  }
}

void SleepSeconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(seconds * 1e6)));
}

Window Measure(clockid_t program, double seconds) {
  Window w;
  // CPU time is read just outside the wall-clock pair; 40000 us of CPU over 4000000 us gives 1 %.
  // The thread must not have been joined yet.
  const std::uint64_t cpu0 = ThreadCpuUs(program);
  w.from = NowUs();
  SleepSeconds(seconds);
  w.to = NowUs();
  const std::uint64_t cpu1 = ThreadCpuUs(program);
  w.cpu_percent = 100.0 * static_cast<double>(cpu1 - cpu0) / static_cast<double>(w.to - w.from);
  return w;
}

void ReportSteps(std::FILE* out, TimedPort& timed, const Window& w, int rate, double cpu_goal,
                 const char* prefix) {
  const std::vector<std::uint64_t> t = timed.ShiftsBetween(w.from, w.to);
  const double nominal = rate + 4.0;
  if (t.size() < 3) {
    std::fprintf(out, "%srate %4d: only %zu shifts seen\n", prefix, rate, t.size());
    return;
  }
  std::vector<double> periods;
  for (std::size_t i = 1; i < t.size(); ++i) periods.push_back((t[i] - t[i - 1]) / 1000.0);
  std::sort(periods.begin(), periods.end());
  // The periods add up to last minus first: shifts at 0, 14000 and 28100 us give 28.1 / 2 = 14.05
  // ms, 1.0036 times the nominal 14 ms of rate 10.
  const double mean = static_cast<double>(t.back() - t.front()) / 1000.0 / periods.size();
  std::fprintf(
      out,
      "%srate %4d: %zu steps, period mean %.3f ms = %.4f x %.0f ms (min %.3f, median %.3f, max "
      "%.3f; goal: >= 1, close to 1)\n",
      prefix, rate, periods.size(), mean, mean / nominal, nominal, periods.front(),
      periods[periods.size() / 2], periods.back());
  std::fprintf(out, "%srate %4d: CPU while scrolling %.2f %% of one core (goal <= %.1f %%)\n",
               prefix, rate, w.cpu_percent, cpu_goal);
}

}  // namespace bench
