// SPDX-License-Identifier: MIT
// thermopanel's start-up on the simulated add-on: the time from the start of
// its main to its first temperature read (the first command-and-read
// transaction with 0xAA), as a ratio to the fixed waits on that road.
//
//   startup_bench [runs]      (default 5 runs on the real clock)
//
// The fixed waits are measured, not assumed: the same start-up runs once on
// the virtual clock, where only the waits advance time, and the designed
// figure (port selection, the LCD's initialisation, the configuration and
// start-convert transactions and the wait for the first conversion, as
// tests/support/fixed_waits.h adds them up) is printed beside it. Each run is a child process of
// its own, so every run starts from a fresh program state, as a user's does.
// The first read is seen on the port's control lines: a register-level
// decoder between the program and the simulated board watches /RST and CLK
// and reads the command bits the PC drives on DQ.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "board/register_lines.h"
#include "console/key_stream.h"
#include "host/clock.h"
#include "port/backend_select.h"
#include "port/contract/port_backend.h"
#include "port/lpt.h"
#include "simport/board_from_settings.h"
#include "simport/sim_backend.h"
#include "tests/support/fixed_waits.h"
#include "thermopanel/thermopanel.h"

namespace {

constexpr double kDesignedMs = testsupport::kThermostatStartMs;
constexpr std::uint8_t kReadTemperature = 0xAA;

// When the first 0xAA transaction began (/RST up) and ended (/RST down), in
// microseconds on the clock in use; 0 until seen.
struct FirstRead {
  std::uint64_t begin_us = 0;
  std::uint64_t end_us = 0;
};
FirstRead g_first;

// The simulated board behind a decoder of the DS1620's three wires.
class WatchedPort : public lpt::PortBackend {
 public:
  explicit WatchedPort(std::unique_ptr<lpt::PortBackend> inner) : inner_(std::move(inner)) {}
  std::uint16_t Open(int n) override { return inner_->Open(n); }
  std::uint8_t Read(int reg) override { return inner_->Read(reg); }
  void Write(int reg, std::uint8_t value) override {
    inner_->Write(reg, value);
    if (reg == lpt::kControlRegister) Watch(value);
  }
  void BeforeWait(int wait_ms) override { inner_->BeforeWait(wait_ms); }
  lpt::WriteArrival write_arrival() const override { return inner_->write_arrival(); }

 private:
  // Pin levels from the control bits, as the port has them
  // (board/register_lines.h); DQ as the PC drives it.
  void Watch(std::uint8_t control) {
    const bool rst = board::LevelOf(board::kRst, control);
    const bool clk = board::LevelOf(board::kClk, control);
    const bool dq = board::LevelOf(board::kRsDq, control);
    const std::uint64_t now = host::NowMicros();
    if (rst && !rst_) {
      bits_ = 0;
      command_ = 0;
      begin_us_ = now;
    }
    // The DS1620 samples DQ on the rising edge of CLK; the first eight
    // edges of a transaction carry the command, least significant bit first.
    if (rst && clk && !clk_ && bits_ < 8) {
      command_ |= static_cast<std::uint8_t>(dq) << bits_;
      ++bits_;
    }
    if (!rst && rst_ && bits_ == 8 && command_ == kReadTemperature && g_first.end_us == 0) {
      g_first.begin_us = begin_us_;
      g_first.end_us = now;
    }
    rst_ = rst;
    clk_ = clk;
  }

  std::unique_ptr<lpt::PortBackend> inner_;
  bool rst_ = false, clk_ = true;
  int bits_ = 0;
  std::uint8_t command_ = 0;
  std::uint64_t begin_us_ = 0;
};

// No key until the first read has been seen, then the key 0 (quit).
class QuitAfterFirstRead : public console::KeyStream {
 public:
  long Read(unsigned char* buf, std::size_t n, int wait_ms) override {
    if (g_first.end_us == 0) {
      if (wait_ms != 0) delay(1);
      return 0;
    }
    if (n == 0) return 0;
    if (sent_) return -1;
    sent_ = true;
    buf[0] = '0';
    return 1;
  }
  void SetLineMode(bool) override {}

 private:
  bool sent_ = false;
};

struct Result {
  double begin_ms;  // start of main to the first 0xAA transaction's /RST up
  double end_ms;    // ... to its /RST down: the temperature has been read
};

// Runs thermopanel's main in a child on the chosen clock.
bool RunOnce(bool virtual_clock, Result* result) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fds[0]);
    if (virtual_clock) host::UseVirtualClock();
    simport::SimSettings config;
    config.view = "none";
    config.temperature = "21.5";
    sim::Board board = simport::MakeBoard(config);  // lives until _exit
    lpt::SetPortBackend(std::make_unique<WatchedPort>(simport::MakeSimBackend(board)));
    console::SetKeyStream(std::make_unique<QuitAfterFirstRead>());
    if (!freopen("/dev/null", "w", stdout)) _exit(3);
    char name[] = "thermopanel";
    char* argv[] = {name, nullptr};
    const std::uint64_t t0 = host::NowMicros();
    ThermopanelMain(1, argv);
    const Result r{(g_first.begin_us - t0) / 1000.0, (g_first.end_us - t0) / 1000.0};
    if (write(fds[1], &r, sizeof r) != sizeof r) _exit(4);
    _exit(0);
  }
  close(fds[1]);
  const bool ok = read(fds[0], result, sizeof *result) == sizeof *result;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  Result fixed{};
  if (!RunOnce(true, &fixed)) {
    std::fprintf(stderr, "startup_bench: the start-up on the virtual clock failed\n");
    return 1;
  }
  std::vector<Result> real;
  for (int i = 0; i < runs; ++i) {
    Result r{};
    if (!RunOnce(false, &r)) {
      std::fprintf(stderr, "startup_bench: a start-up on the real clock failed\n");
      return 1;
    }
    real.push_back(r);
  }
  std::vector<double> begin;
  for (const Result& r : real) begin.push_back(r.begin_ms);
  std::sort(begin.begin(), begin.end());
  const double median = begin[begin.size() / 2];
  std::printf(
      "startup: fixed waits before the first temperature read: %.0f ms on the virtual clock "
      "(designed %.0f ms: %s); the read itself %.0f ms more\n",
      fixed.begin_ms, kDesignedMs, fixed.begin_ms == kDesignedMs ? "same" : "DIFFERENT",
      fixed.end_ms - fixed.begin_ms);
  std::printf(
      "startup: main to the first temperature read, real clock: median %.2f ms = %.4f x %.0f ms "
      "(min %.2f, max %.2f; %d runs)\n",
      median, median / fixed.begin_ms, fixed.begin_ms, begin.front(), begin.back(), runs);
  return 0;
}
