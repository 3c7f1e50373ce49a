// SPDX-License-Identifier: MIT
// The wait for the rest of a key sequence that is open at the front of the
// input buffer (an ESC, "ESC [", "ESC [ 1 ;" ...). Terminals send a sequence
// in one write, so its bytes normally arrive together; the wait covers a
// split on a slow link, kEscapeWaitMs (key_decoder.h) on the clock in use.
//
// A wait belongs to one front of the buffer, named by InputBuffer::takes():
// once that front is taken, by either reader, the wait has lapsed, and the
// next open sequence gets a wait of its own.
#pragma once

#include <cstdint>

namespace console {

class EscapeWait {
 public:
  // Starts the wait for the sequence at front, unless it runs for it already.
  void Start(std::uint64_t front);
  bool Running(std::uint64_t front) const { return running_ && front_ == front; }
  // true once the sequence at front is to be decided with what has come: its
  // wait ran out, or a read that waited for the rest found nothing.
  bool Over(std::uint64_t front) const;
  // Milliseconds left of the running wait, rounded up; 0 once it ran out.
  int LeftMs() const;
  // A read that waited LeftMs() found nothing. The stream's own timer may end
  // before the clock in use reaches the deadline, so this ends the wait too.
  void GiveUp() { given_up_ = true; }

 private:
  bool running_ = false;
  std::uint64_t front_ = 0;        // the front the wait is for, while running_
  bool given_up_ = false;          // GiveUp() since the wait started
  std::uint64_t deadline_us_ = 0;  // host::NowMicros() at which the wait runs out
};

}  // namespace console
