// SPDX-License-Identifier: MIT
// Load for the benchmarks' loaded runs: one busy process per core (a loop
// that never sleeps) at a given nice value, for as long as the object lives.
#pragma once

#include <sys/types.h>

#include <vector>

namespace bench {

class BusyLoad {
 public:
  // processes: how many (0: one per core as sysconf reports them).
  explicit BusyLoad(int nice_value, int processes = 0);
  ~BusyLoad();
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;

 private:
  std::vector<pid_t> children_;
};

}  // namespace bench
