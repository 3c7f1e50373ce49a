// SPDX-License-Identifier: MIT
// One line of number input as the number reader keeps it pending: taken
// whole, up to and with its line end, in a text that costs what it means to
// the scanner (number_scanner.h), not what it weighs. Pure; the number
// reader feeds it the input buffer's bytes as they come.
//
//   - A run of blanks (space, \t, \v, \f) is kept as its first blank: the
//     scanner skips a run of any length the same way.
//   - A number, from the start of a token (after a blank or at the line's
//     start), is kept as it was typed up to 64 bytes, and a longer one as a
//     short text of the same value (long_number.h), however many digits it
//     has; what ends it stays for the rest of the line.
//   - Everything else is kept as it came, up to kMaxPendingBytes bytes of
//     text in all. Beyond the bound the rest of the line is dropped (read up
//     to its line end and thrown away) and dropped() says so.
//
// The line ends at a LF, at CR LF, at a CR that no LF follows, or at the end
// of input; the line end is kept.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/long_number.h"

namespace console {

// The most text one pending line holds, its line end aside: as much as a
// terminal's line in line mode (Linux takes 4095 characters and the line
// end).
inline constexpr std::size_t kMaxPendingBytes = 4096;

class PendingLine {
 public:
  struct Step {
    std::size_t consumed = 0;  // bytes of the input taken
    bool done = false;         // the line has ended: text() is complete
  };

  // Takes what it can from the front of `bytes`, the input that follows what
  // it took before. Stops at the line end (done), or where it must see more
  // to decide: the bytes are all taken, or a token's start too short to tell
  // a number ("+", "-."), or a CR at the very end, which may be the start of
  // CR LF. `ended`: nothing follows `bytes` (the end of input; for a CR at
  // the end, no LF came with it), so everything is decided on what is there.
  Step Take(std::string_view bytes, bool ended);

  // Took it stop before a CR that is the last of the bytes it was given?
  bool waits_for_lf() const { return waits_for_lf_; }
  // The text taken so far, and the whole line once Take said done.
  const std::string& text() const { return text_; }
  // The bound was passed: the text holds the line up to it, and its line end.
  bool dropped() const { return dropped_; }
  // Any byte taken at all (an empty line at the end of input takes none).
  bool took_any() const { return took_any_; }

 private:
  void Keep(std::string_view text);
  void EndNumber();

  static constexpr std::size_t kKeptAsTyped = 64;

  std::string text_;
  bool at_token_start_ = true;  // at the line's start or after a blank
  bool after_blank_ = false;    // the last byte kept was a blank
  std::optional<LongNumber> number_;
  std::string number_raw_;  // the number as typed, while it is at most kKeptAsTyped
  bool dropped_ = false;
  bool waits_for_lf_ = false;
  bool took_any_ = false;
};

}  // namespace console
