// What the fakes of kernel devices (tests/support/ppdev_fake,
// tests/support/gpio_fake) keep alike: the simulated board behind the device,
// the run's clock in microseconds, the fake's log, the board's messages on
// standard error and its snapshot (LPTSIM_DUMP) at the end.
#pragma once

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "sim/board.h"
#include "sim/board_config.h"
#include "tests/support/interpose/real_calls.h"

namespace interpose {

struct FakeBoard {
  sim::BoardConfig config;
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

  // Starts the clock and opens the log (appended to; none for "").
  void Begin(const sim::BoardConfig& c, const std::string& log_path, const char* name) {
    config = c;
    who = name;
    clock_gettime(CLOCK_MONOTONIC, &start);
    if (!log_path.empty()) {
      log_fd = RealOpen(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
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
    const std::string json = board->SnapshotJson(NowMicros());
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
