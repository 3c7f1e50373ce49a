// SPDX-License-Identifier: MIT
#include "host/wake_margin.h"

#include <algorithm>

namespace host {

std::int64_t ChooseWakeMargin(std::span<std::int64_t> samples, std::int64_t budget_ns,
                              std::int64_t floor_ns, std::int64_t cap_ns) {
  const auto n = static_cast<std::int64_t>(samples.size());
  if (n == 0) return cap_ns;
  for (std::int64_t& s : samples) s = std::min(s, cap_ns);
  std::sort(samples.begin(), samples.end());
  // n times the mean excess over m is piecewise linear in m: between the
  // sorted samples s[k-1] and s[k] it is (sum of s[k..n-1]) - (n-k) m. Walk
  // down from the largest sample to the piece in which it meets the budget.
  std::int64_t sum_above = 0;
  for (std::int64_t k = n - 1; k >= 0; --k) {
    sum_above += samples[static_cast<std::size_t>(k)];
    const std::int64_t count = n - k;
    const std::int64_t excess = sum_above - n * budget_ns;
    // Rounded up, so that the margin never exceeds the budget.
    const std::int64_t needed = excess <= 0 ? 0 : (excess + count - 1) / count;
    if (k > 0 && needed <= samples[static_cast<std::size_t>(k - 1)]) continue;
    return std::clamp(needed, floor_ns, cap_ns);
  }
  return floor_ns;
}

void WakeMargin::Record(std::int64_t late_ns) {
  samples_[count_ % kWindow] = late_ns;
  ++count_;
  if (count_ % kRechooseEvery != 0) return;
  std::int64_t work[kWindow];
  const std::size_t n = std::min(count_, kWindow);
  std::copy(samples_, samples_ + n, work);
  margin_ns_ = ChooseWakeMargin(std::span<std::int64_t>(work, n), kBudgetNs, kFloorNs, kCapNs);
}

}  // namespace host
