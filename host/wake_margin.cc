// SPDX-License-Identifier: MIT
#include "host/wake_margin.h"

#include <algorithm>
#include <bit>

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

std::int64_t QuietLatenessBound(std::span<std::int64_t> samples, std::int64_t cap_ns) {
  if (samples.empty()) return cap_ns;
  std::sort(samples.begin(), samples.end());
  const std::int64_t quarter = samples[(samples.size() + 3) / 4 - 1];
  return std::min(cap_ns, WakeMargin::kQuietFactor * quarter + WakeMargin::kQuietSlackNs);
}

void WakeMargin::Record(std::int64_t late_ns) {
  samples_[count_ % kWindow] = late_ns;
  ++count_;
  if (count_ % kRechooseEvery != 0) return;
  std::int64_t work[kWindow];
  const std::size_t n = std::min(count_, kWindow);
  std::copy(samples_, samples_ + n, work);
  const std::span<std::int64_t> all(work, n);
  quiet_bound_ns_ = std::max(kFloorNs, QuietLatenessBound(all, kCapNs));
  // Sorted by the bound's choice: the quiet wake-ups are a prefix.
  const auto quiet_end = std::upper_bound(all.begin(), all.end(), quiet_bound_ns_);
  const std::span<std::int64_t> quiet(all.begin(), quiet_end);
  margin_ns_ = ChooseWakeMargin(quiet, budget_ns_, kFloorNs, quiet_bound_ns_);
}

WakeMargins::WakeMargins(std::int64_t one_ms_per_million, std::int64_t longer_per_million) {
  ranges_[0] = WakeMargin(one_ms_per_million);
  for (std::size_t k = 1; k < ranges_.size(); ++k) {
    ranges_[k] = WakeMargin(longer_per_million << k);
  }
}

std::size_t WakeMargins::RangeOf(std::uint16_t ms) {
  return ms == 0 ? 0 : static_cast<std::size_t>(std::bit_width(ms)) - 1;
}

}  // namespace host
