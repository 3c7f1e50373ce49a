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
//
// Two kinds of lateness, told apart by size: the timer's (tens of
// microseconds, much the same from one wake-up to the next) and contention's
// (another task held the processor, the host ran something else: hundreds of
// microseconds to milliseconds). Spinning can make up for the first only;
// spinning against the second costs the most exactly when the machine has the
// least to spare, and still misses. So the margin is learnt from the quiet
// wake-ups alone: those no later than a bound taken from the earliest quarter
// of the recent ones (kQuietFactor times its upper end, plus kQuietSlackNs),
// and it never exceeds that bound or kCapNs.
//
// The budget is a share of the wait: kOneMsPerMillion for the 1 ms waits (a
// 1 ms wait may run 1.5 us long on average) and kLongerPerMillion for the
// longer ones (a 10 ms wait 4 us: the share of an 8-15 ms range is that of
// its shortest wait). The longer waits get the smaller share because their
// spinning is cheap: a microsecond spun per 10 ms wait is a tenth of the
// processor time of one spun per 1 ms wait. Each range of wait lengths
// [2^k, 2^(k+1)) ms has its own margin, learnt from its own wake-ups.
#pragma once

#include <array>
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

// The lateness up to which a wake-up counts as quiet: kQuietFactor times the
// upper end of the earliest quarter of the samples, plus kQuietSlackNs, at
// most cap_ns. Sorts the samples in place; no samples: cap_ns.
std::int64_t QuietLatenessBound(std::span<std::int64_t> samples, std::int64_t cap_ns);

// The recent wake-ups of one range of wait lengths and the margin they call
// for.
class WakeMargin {
 public:
  static constexpr std::int64_t kBudgetNs = 2000;  // expected overshoot per delay
  static constexpr std::int64_t kFloorNs = 2000;
  static constexpr std::int64_t kCapNs = 150000;
  static constexpr std::int64_t kInitialNs = 50000;  // until there are samples
  static constexpr std::int64_t kQuietFactor = 2;
  static constexpr std::int64_t kQuietSlackNs = 10000;
  static constexpr std::size_t kWindow = 128;
  static constexpr std::size_t kRechooseEvery = 32;

  explicit WakeMargin(std::int64_t budget_ns = kBudgetNs) : budget_ns_(budget_ns) {}

  // The lateness of one sleep, measured from the time it was aimed at.
  void Record(std::int64_t late_ns);
  std::int64_t margin_ns() const { return margin_ns_; }
  // The quiet bound of the last choice (kCapNs before the first).
  std::int64_t quiet_bound_ns() const { return quiet_bound_ns_; }

 private:
  std::int64_t budget_ns_;
  std::int64_t samples_[kWindow] = {};
  std::size_t count_ = 0;  // samples recorded, all time
  std::int64_t margin_ns_ = kInitialNs;
  std::int64_t quiet_bound_ns_ = kCapNs;
};

// One WakeMargin per range of wait lengths, each with the budget of the
// shortest wait of its range (in ns: the share in millionths times the
// length in ms).
class WakeMargins {
 public:
  static constexpr std::int64_t kOneMsPerMillion = 1500;
  static constexpr std::int64_t kLongerPerMillion = 500;

  explicit WakeMargins(std::int64_t one_ms_per_million = kOneMsPerMillion,
                       std::int64_t longer_per_million = kLongerPerMillion);

  // The range a wait of ms milliseconds (1-65535) belongs to.
  static std::size_t RangeOf(std::uint16_t ms);

  WakeMargin& For(std::uint16_t ms) { return ranges_[RangeOf(ms)]; }

 private:
  std::array<WakeMargin, 16> ranges_;
};

}  // namespace host
