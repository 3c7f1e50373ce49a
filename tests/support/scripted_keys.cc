// SPDX-License-Identifier: MIT
#include "tests/support/scripted_keys.h"

#include <algorithm>
#include <cstring>

#include "host/clock.h"

namespace testsupport {

// Plays scripted keystrokes against the virtual clock. At and After queue arrivals in time order,
// a time earlier than the last one being raised to it; Read moves what is due into a buffer and
// hands out bytes from there, advancing the clock when it has to wait.
ScriptedKeys& ScriptedKeys::At(std::uint64_t t_us, std::string bytes) {
  last_t_us_ = std::max(last_t_us_, t_us);
  script_.push_back({last_t_us_, std::move(bytes)});
  return *this;
}

ScriptedKeys& ScriptedKeys::After(std::uint64_t gap_us, std::string bytes) {
  return At(last_t_us_ + gap_us, std::move(bytes));
}

void ScriptedKeys::TakeArrived() {
  const std::uint64_t now = host::NowMicros();
  while (!script_.empty() && script_.front().t_us <= now) {
    arrived_ += script_.front().bytes;
    script_.pop_front();
  }
}

long ScriptedKeys::Read(unsigned char* buf, std::size_t n, int wait_ms) {
  TakeArrived();
  if (arrived_.empty()) {
    // -1 means the input has ended, while 0 means only that nothing came in time.
    if (script_.empty()) return -1;
    if (wait_ms == 0) return 0;
    const std::uint64_t now = host::NowMicros();
    const std::uint64_t next = script_.front().t_us;
    // A negative wait_ms has no limit and goes straight to the next arrival. With 50 ms to wait
    // and the next key 80 ms away, the clock moves 50 ms and the read returns 0.
    if (wait_ms > 0 && next > now + static_cast<std::uint64_t>(wait_ms) * 1000u) {
      host::AdvanceVirtualClock(static_cast<std::uint64_t>(wait_ms) * 1000u);
      return 0;
    }
    host::AdvanceVirtualClock(next - now);
    TakeArrived();
  }
  const std::size_t count = std::min(n, arrived_.size());
  std::memcpy(buf, arrived_.data(), count);
  arrived_.erase(0, count);
  return static_cast<long>(count);
}

std::size_t ScriptedKeys::unread() const {
  std::size_t total = arrived_.size();
  for (const auto& a : script_) total += a.bytes.size();
  return total;
}

}  // namespace testsupport
