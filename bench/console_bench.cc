// SPDX-License-Identifier: MIT
// The console's costs at an idle menu, on the real clock: what one kbhit()
// costs when no key is waiting, what a menu loop that waits in
// console::WaitForKey() costs per second, and how soon a key ends that wait.
//
//   console_bench [rounds]     (default 40)
//
// Standard input is replaced by a pipe that another thread types into; the
// pipe's poll and read are what a terminal's cost too. CPU shares are of the
// waiting thread alone, in percent of one core.
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/key_stream.h"
#include "host/clock.h"

namespace {

std::uint64_t NowNs() {
  return host::MonotonicNanos();
}

std::uint64_t ThreadCpuNs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  int fds[2];
  if (pipe(fds) != 0 || dup2(fds[0], STDIN_FILENO) != STDIN_FILENO) {
    std::perror("console_bench: pipe on standard input");
    return 1;
  }
  close(fds[0]);
  const int writer = fds[1];
  console::SetKeyStream(console::MakeStdinKeyStream());

  // kbhit with nothing waiting: one poll(2) with no wait.
  constexpr int kPolls = 200000;
  const std::uint64_t t0 = NowNs();
  int hits = 0;
  for (int i = 0; i < kPolls; ++i) hits += kbhit();
  const double kbhit_ns = static_cast<double>(NowNs() - t0) / kPolls;
  if (hits != 0) std::printf("unexpected key\n");

  // WaitForKey: the key arrives 50 ms after the wait began.
  std::atomic<std::uint64_t> sent_ns{0};
  std::vector<double> latency_us;
  double waited_s = 0;
  std::uint64_t cpu_ns = 0;
  for (int r = 0; r < rounds; ++r) {
    std::thread typist([&] {
      timespec pause{0, 50 * 1000000L};
      nanosleep(&pause, nullptr);
      sent_ns = NowNs();
      const char key = 'k';
      if (write(writer, &key, 1) != 1) std::abort();
    });
    const std::uint64_t cpu0 = ThreadCpuNs();
    const std::uint64_t wall0 = NowNs();
    console::WaitForKey();
    const std::uint64_t woke = NowNs();
    cpu_ns += ThreadCpuNs() - cpu0;
    waited_s += static_cast<double>(woke - wall0) / 1e9;
    typist.join();
    latency_us.push_back(static_cast<double>(woke - sent_ns.load()) / 1000.0);
    if (getch() != 'k') std::printf("wrong key\n");
  }
  std::sort(latency_us.begin(), latency_us.end());
  const double cpu_percent = static_cast<double>(cpu_ns) / 1e9 / waited_s * 100.0;

  std::printf("kbhit, no key waiting:        %.0f ns per call (goal: one poll, no wait)\n",
              kbhit_ns);
  std::printf("WaitForKey CPU while waiting: %.3f %% of one core (goal <= 0.3 %%)\n", cpu_percent);
  std::printf(
      "key noticed after:            median %.0f us, worst %.0f us of %d (goal <= 1000 us)\n",
      latency_us[latency_us.size() / 2], latency_us.back(), rounds);
  close(writer);
  return 0;
}
