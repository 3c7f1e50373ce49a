// SPDX-License-Identifier: MIT
#include "bench/busy_load.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace bench {

BusyLoad::BusyLoad(int nice_value, int processes) {
  // Zero or a negative count means one process per online core.
  const long n = processes > 0 ? processes : sysconf(_SC_NPROCESSORS_ONLN);
  for (long i = 0; i < n; ++i) {
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("fork");
      // Children already started stay in children_ and keep running.
      break;
    }
    if (pid == 0) {
      setpriority(PRIO_PROCESS, 0, nice_value);
      // volatile keeps the compiler from dropping the loop, which the child never leaves.
      volatile unsigned long spin = 0;
      for (;;) spin = spin + 1;
    }
    children_.push_back(pid);
  }
  usleep(200000);  // let the scheduler spread them
}

BusyLoad::~BusyLoad() {
  for (pid_t pid : children_) kill(pid, SIGKILL);
  // Reaping after all are killed leaves no zombies.
  for (pid_t pid : children_) waitpid(pid, nullptr, 0);
}

}  // namespace bench
