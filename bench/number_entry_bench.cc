// SPDX-License-Identifier: MIT
// The console's input after a number entry: "25" and Enter, then N keys,
// all on standard input, read by one ScanFloat and N getch calls. Standard
// input is a file (everything there at once: the reader could take it all
// in) or a pipe another thread fills as fast as it is read. Linear time is a
// constant cost per key whatever N; flat memory is the same peak resident
// size whatever N.
//
//   number_entry_bench [max_keys]     (default 10000000: runs 10^5, 10^6, 10^7)
//
// Each size runs in a child of its own, so that its peak resident size
// (getrusage ru_maxrss) is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "console/console.h"

namespace {

double NowSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void WriteAll(int fd, const char* bytes, std::size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, bytes, n);
    if (w <= 0) std::_Exit(3);
    bytes += w;
    n -= static_cast<std::size_t>(w);
  }
}

void WriteInput(int fd, std::uint64_t keys) {
  WriteAll(fd, "25\n", 3);
  static char block[65536];
  std::memset(block, 'x', sizeof block);
  for (std::uint64_t left = keys; left > 0;) {
    const std::size_t n = left < sizeof block ? static_cast<std::size_t>(left) : sizeof block;
    WriteAll(fd, block, n);
    left -= n;
  }
}

// In the child: reads the entry and the keys; prints seconds and peak KiB.
[[noreturn]] void Measure(std::uint64_t keys, bool from_file, int report) {
  std::thread writer;
  if (from_file) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/number_entry_bench.XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) std::_Exit(2);
    unlink(path.c_str());
    WriteInput(fd, keys);
    if (lseek(fd, 0, SEEK_SET) != 0 || dup2(fd, STDIN_FILENO) != STDIN_FILENO) std::_Exit(2);
    close(fd);
  } else {
    int fds[2];
    if (pipe(fds) != 0 || dup2(fds[0], STDIN_FILENO) != STDIN_FILENO) std::_Exit(2);
    writer = std::thread([fd = fds[1], keys] {
      WriteInput(fd, keys);
      close(fd);
    });
  }
  const double start = NowSeconds();
  float value = 0;
  if (ScanFloat(&value) != 1 || value != 25.0f) std::_Exit(4);
  for (std::uint64_t i = 0; i < keys; ++i) {
    if (getch() != 'x') std::_Exit(5);
  }
  const double seconds = NowSeconds() - start;
  if (writer.joinable()) writer.join();
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  char line[96];
  const int n = std::snprintf(line, sizeof line, "%.6f %ld\n", seconds, usage.ru_maxrss);
  WriteAll(report, line, static_cast<std::size_t>(n));
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t max_keys = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000;
  std::printf("number entry, then N keys on standard input: ScanFloat once, getch N times\n");
  std::printf("%6s %12s %10s %10s %14s\n", "input", "N keys", "seconds", "ns/key", "peak RSS KiB");
  for (const bool from_file : {true, false}) {
    for (std::uint64_t keys = 100000; keys <= max_keys; keys *= 10) {
      int report[2];
      if (pipe(report) != 0) return 1;
      std::fflush(stdout);
      const pid_t child = fork();
      if (child == 0) {
        close(report[0]);
        Measure(keys, from_file, report[1]);
      }
      close(report[1]);
      char buf[96] = {};
      const ssize_t got = read(report[0], buf, sizeof buf - 1);
      close(report[0]);
      int status = 0;
      waitpid(child, &status, 0);
      double seconds = 0;
      long rss_kib = 0;
      if (got <= 0 || std::sscanf(buf, "%lf %ld", &seconds, &rss_kib) != 2 || !WIFEXITED(status) ||
          WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "number_entry_bench: run of %llu keys failed (status %d)\n",
                     static_cast<unsigned long long>(keys), status);
        return 1;
      }
      std::printf("%6s %12llu %10.3f %10.1f %14ld\n", from_file ? "file" : "pipe",
                  static_cast<unsigned long long>(keys), seconds,
                  seconds * 1e9 / static_cast<double>(keys), rss_kib);
    }
  }
  return 0;
}
