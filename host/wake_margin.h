// SPDX-License-Identifier: MIT
// How early delay() must ask the kernel to wake it, learnt from how late the
// kernel has been waking it.
//
// A sleep to an absolute time returns some microseconds after that time: the
// timer interrupt, the scheduler and, on a virtual machine, the host all take
// their share, and the share varies from wake-up to wake-up. delay() sleeps to
// (deadline - margin) and spins from the wake-up to the deadline. A margin
// below the lateness makes the wait long by the difference; a margin above it
// is spun, which costs processor time. The margin chosen is the smallest one
// whose expected overshoot, over the recent wake-ups, stays within a budget:
// so the waits stay within a fixed small excess of their count and no more is
// spun than that takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace host {

// The smallest margin m in [floor_ns, cap_ns] with
//   mean over samples of max(0, min(sample, cap_ns) - m) <= budget_ns,
// where each sample is the lateness of one wake-up in ns. Lateness beyond the
// cap (the process was not running at all: preempted, host busy) is counted
// as the cap: spinning cannot make up for it. No samples: cap_ns. The samples
// are clipped and sorted in place.
std::int64_t ChooseWakeMargin(std::span<std::int64_t> samples, std::int64_t budget_ns,
                              std::int64_t floor_ns, std::int64_t cap_ns);

// The recent wake-ups and the margin they call for.
class WakeMargin {
 public:
  static constexpr std::int64_t kBudgetNs = 2000;  // expected overshoot per delay
  static constexpr std::int64_t kFloorNs = 2000;
  static constexpr std::int64_t kCapNs = 150000;
  static constexpr std::int64_t kInitialNs = 50000;  // until there are samples
  static constexpr std::size_t kWindow = 256;
  static constexpr std::size_t kRechooseEvery = 32;

  // The lateness of one sleep, measured from the time it was aimed at.
  void Record(std::int64_t late_ns);
  std::int64_t margin_ns() const { return margin_ns_; }

 private:
  std::int64_t samples_[kWindow] = {};
  std::size_t count_ = 0;  // samples recorded, all time
  std::int64_t margin_ns_ = kInitialNs;
};

}  // namespace host
