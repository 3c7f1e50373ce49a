// SPDX-License-Identifier: MIT
// A person at the keyboard, on the virtual clock: bytes that arrive at given
// virtual times. A read that has to wait moves the virtual clock forward to
// the next arrival, as the real user's pause would; after the last arrival the
// input ends.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "console/key_stream.h"

namespace testsupport {

class ScriptedKeys : public console::KeyStream {
 public:
  // Bytes that arrive at virtual time t_us (host::NowMicros()).
  ScriptedKeys& At(std::uint64_t t_us, std::string bytes);
  // Bytes that arrive gap_us after the previous arrival (after time 0 for the
  // first).
  ScriptedKeys& After(std::uint64_t gap_us, std::string bytes);

  long Read(unsigned char* buf, std::size_t n, int wait_ms) override;
  void SetLineMode(bool on) override { line_mode_ = on; }

  bool line_mode() const { return line_mode_; }
  // Bytes not yet handed out (arrived or not).
  std::size_t unread() const;

 private:
  struct Arrival {
    std::uint64_t t_us;
    std::string bytes;
  };
  void TakeArrived();

  std::deque<Arrival> script_;
  std::string arrived_;
  std::uint64_t last_t_us_ = 0;
  bool line_mode_ = false;
};

}  // namespace testsupport
