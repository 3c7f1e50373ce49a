// SPDX-License-Identifier: MIT
// marquee run in the benchmark's own process, on a thread of its own with a
// pipe as its standard input, on any port backend: a stopwatch on the
// backend's writes (the falling edge of E that latches each shift
// instruction), the program thread's CPU over a window, and the scroll-step
// figures as ratios to their fixed waits.
#pragma once

#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "port/contract/port_backend.h"

namespace bench {

std::uint64_t NowUs();  // CLOCK_MONOTONIC

// A backend with a stopwatch on its pins.
class TimedPort : public lpt::PortBackend {
 public:
  explicit TimedPort(std::unique_ptr<lpt::PortBackend> inner) : inner_(std::move(inner)) {}

  std::uint16_t Open(int n) override { return inner_->Open(n); }
  std::uint8_t Read(int reg) override { return inner_->Read(reg); }
  void Write(int reg, std::uint8_t value) override;
  void BeforeWait(int wait_ms) override { inner_->BeforeWait(wait_ms); }
  lpt::WriteArrival write_arrival() const override { return inner_->write_arrival(); }

  // The next write's time is kept; FirstWriteUs() gives 0 until it comes.
  void Arm() {
    first_write_us_ = 0;
    armed_ = true;
  }
  std::uint64_t FirstWriteUs() const { return first_write_us_; }

  // Times of the shift instructions latched between the two times.
  std::vector<std::uint64_t> ShiftsBetween(std::uint64_t from, std::uint64_t to);

 private:
  std::unique_ptr<lpt::PortBackend> inner_;
  std::uint8_t data_ = 0;
  bool e_low_ = true;
  std::atomic<bool> armed_{false};
  std::atomic<std::uint64_t> first_write_us_{0};
  std::mutex mutex_;
  std::vector<std::uint64_t> shifts_;
};

// MarqueeMain started on a thread of its own, on `inner` behind a stopwatch,
// reading its keys through the console from standard input (see UseKeyPipe).
struct MarqueeThread {
  std::thread thread;
  clockid_t cpu_clock;  // the thread's CPU time
  TimedPort* timed;     // the backend in use, owned by the port layer
};
MarqueeThread StartMarquee(std::unique_ptr<lpt::PortBackend> inner);

// Makes a pipe this process's standard input; TypeKeys writes into it.
bool UseKeyPipe();
void TypeKeys(const char* keys);

void SleepSeconds(double seconds);

// A stretch of real time and the CPU share of one thread over it.
struct Window {
  std::uint64_t from, to;
  double cpu_percent;
};
Window Measure(clockid_t program, double seconds);

// "rate R: N steps, period mean ... = X x (R + 4) ms ..." and the CPU while
// scrolling, each line after `prefix`.
void ReportSteps(std::FILE* out, TimedPort& timed, const Window& w, int rate, double cpu_goal,
                 const char* prefix = "");

}  // namespace bench
