// SPDX-License-Identifier: MIT
// What the fakes of kernel devices (tests/support/ppdev_fake,
// tests/support/gpio_fake) keep alike: the simulated board behind the device,
// the run's clock in microseconds, the fake's log and the records of opens and
// ioctls in it, the open of a device node, the board's messages on standard
// error and its snapshot (LPTSIM_DUMP) at the end.
#pragma once

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/register_lines.h"
#include "sim/board.h"
#include "sim/snapshot_json.h"
#include "simport/board_from_settings.h"
#include "tests/support/interpose/real_calls.h"

namespace interpose {

struct FakeBoard {
  simport::SimSettings config;
  std::unique_ptr<sim::Board> board;
  timespec start{};
  int log_fd = -1;
  const char* who = "fake";  // the prefix of the messages

  FakeBoard() = default;
  FakeBoard(const FakeBoard&) = delete;
  FakeBoard& operator=(const FakeBoard&) = delete;
  ~FakeBoard() {
    if (log_fd >= 0) RealClose(log_fd);
  }

  // Starts the clock, opens the log (appended to; none for "") and makes the
  // board.
  void Begin(const simport::SimSettings& c, const std::string& log_path, const char* name) {
    config = c;
    who = name;
    clock_gettime(CLOCK_MONOTONIC, &start);
    if (!log_path.empty()) {
      log_fd = RealOpen(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    board = std::make_unique<sim::Board>(simport::MakeBoard(config));
    PrintBoardMessages();
  }

  std::uint64_t NowMicros() const {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec - start.tv_sec) * 1000000u +
           static_cast<std::uint64_t>((now.tv_nsec - start.tv_nsec) / 1000);
  }

  void Log(const std::string& line) const {
    if (log_fd < 0) return;
    const std::string text = line + "\n";
    (void)!write(log_fd, text.data(), text.size());
  }

  // "what = ok", or "what = ENAME" for a call that failed with errno; errno
  // is kept.
  void LogResult(const std::string& what, int result) const {
    const int err = errno;
    Log(what + " = " + (result >= 0 ? "ok" : strerrorname_np(err)));
    errno = err;
  }

  // The open of one of the fake's device nodes, as the kernel answers it:
  // ENOENT when the device is not there, EACCES when the user may not open
  // it, else a descriptor (of /dev/null) the fake answers the calls on.
  // Logged; the result is the descriptor or -1 with errno set.
  int OpenDevice(const char* path, int flags, bool present, bool denied) const {
    int fd = -1;
    if (!present) {
      errno = ENOENT;
    } else if (denied) {
      errno = EACCES;
    } else {
      fd = RealOpen("/dev/null", O_RDWR | (flags & O_CLOEXEC), 0);
    }
    LogResult(std::string("open ") + path, fd);
    return fd;
  }

  // The board's pins at the levels of the signals a fake's lines or pins
  // drive, through the board's registers as the port has them
  // (board/register_lines.h): the data register gets D0-D7, then the control
  // register E, RS_DQ, /RST and CLK, each only when it changes. A signal
  // without a level (its line not driven) keeps its pin as it was.
  // Indices are board::Signal's: D0-D7, E, RS_DQ, RST, CLK.
  using SignalLevels = std::array<std::optional<bool>, board::kDrivenSignals>;
  void DriveSignals(const SignalLevels& levels) {
    std::uint8_t data = board->data_register();
    std::uint8_t control = board->control_register();
    const std::uint8_t data_before = data, control_before = control;
    for (int s = 0; s < board::kDrivenSignals; ++s) {
      const std::optional<bool>& level = levels[static_cast<std::size_t>(s)];
      if (!level) continue;
      std::uint8_t& reg = board::Drives(board::kDataRegister, s) ? data : control;
      reg = board::WithLevel(s, reg, *level);
    }
    const std::uint64_t t = NowMicros();
    if (data != data_before) board->WriteRegister(board::kDataRegister, data, t);
    if ((control & board::kControlLineBits) != (control_before & board::kControlLineBits)) {
      board->WriteRegister(board::kControlRegister, control, t);
    }
    PrintBoardMessages();
  }

  void PrintBoardMessages() {
    for (const std::string& m : board->TakeMessages()) {
      std::fprintf(stderr, "%s: %s\n", who, m.c_str());
    }
  }

  // The snapshot, as LPT_BACKEND=sim writes it, for tests that check the LCD.
  void WriteDump() {
    const std::string& path = config.dump_path;
    if (path.empty()) return;
    board->FlushTrace();
    const std::string json = sim::TakeSnapshot(*board, NowMicros());
    const int fd = RealOpen(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < json.size()) {
      const ssize_t n = write(fd, json.data() + done, json.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    RealClose(fd);
  }
};

// The board as LPTSIM_PORTS, LPTSIM_TEMP, ... set it for LPT_BACKEND=sim;
// what is wrong with them on standard error after "who: ".
inline simport::SimSettings BoardFromEnvironment(const char* who) {
  std::vector<std::string> problems;
  // A test double under test programs: never privileged.
  const simport::SimSettings config = simport::SimSettings::FromEnvironment(&problems, false);
  for (const std::string& p : problems) std::fprintf(stderr, "%s: %s\n", who, p.c_str());
  return config;
}

// Writes the snapshot of the board behind *kernel when the program ends. The
// kernel itself is never freed: calls made later in the exit (a descriptor
// closed by a static destructor) still reach it.
template <typename Kernel>
struct DumpAtExit {
  Kernel* const* kernel;
  ~DumpAtExit() {
    if (*kernel != nullptr) (*kernel)->WriteDump();
  }
};

// A failed system call: errno set to err, -1.
inline int Fail(int err) {
  errno = err;
  return -1;
}

// "0,2" -> {0, 2}: the numbers in a setting, whatever separates them.
inline std::vector<int> NumberList(const char* text) {
  std::vector<int> out;
  if (text == nullptr) return out;
  for (const char* p = text; *p != '\0';) {
    char* end = nullptr;
    const long n = std::strtol(p, &end, 10);
    if (end == p) {
      ++p;
      continue;
    }
    out.push_back(static_cast<int>(n));
    p = end;
  }
  return out;
}

// "/dev/parport3" with prefix "/dev/parport" -> 3; -1 when the path is not
// the prefix followed by a number.
inline int DeviceNumber(const char* path, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  if (path == nullptr || std::strncmp(path, prefix, length) != 0) return -1;
  const char* digits = path + length;
  if (*digits == '\0') return -1;
  int n = 0;
  for (const char* p = digits; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9' || n > 1000) return -1;
    n = n * 10 + (*p - '0');
  }
  return n;
}

}  // namespace interpose
