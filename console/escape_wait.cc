// SPDX-License-Identifier: MIT
// The wait for the rest of an open key sequence.
#include "console/escape_wait.h"

#include "console/key_decoder.h"
#include "host/clock.h"

namespace console {

void EscapeWait::Start(std::uint64_t front) {
  if (Running(front)) return;
  running_ = true;
  front_ = front;
  given_up_ = false;
  deadline_us_ = host::NowMicros() + static_cast<std::uint64_t>(kEscapeWaitMs) * 1000u;
}

int EscapeWait::LeftMs() const {
  const std::uint64_t now = host::NowMicros();
  if (now >= deadline_us_) return 0;
  return static_cast<int>((deadline_us_ - now + 999) / 1000);
}

}  // namespace console
