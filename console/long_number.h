// SPDX-License-Identifier: MIT
// A number too long to keep as typed in a pending line (pending_line.h; from
// a pipe or a file), taken a byte at a time into a short text of the same
// value: the number reader's memory stays a few kilobytes whatever the
// number's length, and its value is the one strtof gives the whole text.
//
// The grammar is the number scanner's (number_scanner.h): an optional sign,
// digits with an optional decimal point, then an optional exponent. Of the
// mantissa only the first kKeptDigits significant digits are kept, and a
// nonzero digit dropped after them stands as one more "1": a float's
// rounding is decided within far fewer digits (the halfway points between
// floats have at most 112), so the short text rounds as the long one would.
// The digits dropped before the point, and the zeros before the first
// significant digit after it, move the exponent instead; the exponent
// saturates far beyond where every float is an infinity or 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

class LongNumber {
 public:
  // true when text (at least three bytes of it, or all of it) begins a
  // number of digits: [+-] then a digit, or a point and a digit.
  static bool BeginsNumber(std::string_view text);

  // Takes the next byte of the token; false when it is not part of the
  // number (it and what follows stay for the caller), and from then on.
  bool Take(char c);

  // A text of the number's value for the scanner, then the start of an
  // exponent that never got its digit ("e", "e-"), which the scanner leaves
  // pending as it would have on the long text.
  std::string Text() const;

 private:
  enum class At {
    kStart,
    kSign,
    kInteger,
    kFraction,
    kExponentMark,
    kExponentSign,
    kExponent,
    kDone
  };
  static constexpr std::size_t kKeptDigits = 800;
  static constexpr std::int64_t kExponentCap = 1000000000;

  At at_ = At::kStart;
  bool negative_ = false;
  std::string digits_;  // the significant digits kept
  bool dropped_nonzero_ = false;
  std::int64_t scale_ = 0;     // the value is digits_ times 10^scale_, before the exponent
  std::string exponent_mark_;  // "e" or "e+" / "e-" as typed, while no digit follows
  bool exponent_negative_ = false;
  std::int64_t exponent_ = 0;
};

}  // namespace console
