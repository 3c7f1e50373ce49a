// SPDX-License-Identifier: MIT
// The wait for the rest of a key sequence that is open at the front of the
// input buffer (an ESC, "ESC [", "ESC [ 1 ;" ...). Terminals send a sequence
// in one write, so its bytes normally arrive together; the wait covers a
// split on a slow link, kEscapeWaitMs (key_decoder.h) on the clock in use.
//
// The wait counts only time in which the program looked at its input: it is
// over once kEscapeWaitMs have passed since it started AND a read made after
// that found nothing more. A program that does other work between its looks
// (a monitoring pass, a scroll step) reads what came meanwhile before the
// sequence is decided, so a pause in its reading never cuts a sequence or a
// terminal's reply in two.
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
  // true once the sequence at front is to be decided with what has come: a
  // read made when its time was up (or that waited for all of it) found
  // nothing.
  bool Over(std::uint64_t front) const { return Running(front) && given_up_; }
  // Milliseconds left of the running wait, rounded up; 0 once its time is
  // up, when one more read with no wait decides.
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
