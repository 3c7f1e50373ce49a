// SPDX-License-Identifier: MIT
// The text-to-number step of the number reader (ScanFloat), with the
// contract of scanf("%f"): pure, on a byte string.
//
// Accepted, after any blanks and line ends (space, \t, \n, \v, \f, \r):
//   - a decimal number: an optional sign, digits with an optional decimal
//     point ("12", "12.", ".5"; at least one digit), then an optional
//     exponent ("e" or "E", an optional sign, at least one digit). It is
//     converted by strtof to the nearest float: too large becomes an infinity
//     of its sign, too small becomes 0 (values in the denormal range stay
//     denormal, as the C library gives them). The decimal point is ".", the
//     "C" locale's, since the programs never change the locale.
//   - "inf", "infinity" or "nan", in any case, with an optional sign, as the
//     C library reads them: the programs refuse infinite and not-a-number
//     entries and must be able to meet them. "nan(...)" is read as "nan" and
//     leaves "(...)" pending.
// Not accepted: hexadecimal floats. The reader is strictly decimal, so
// "0x10" reads as 0 and leaves "x10" pending.
//
// What is consumed: the blanks before the number and the longest prefix that
// is a number; everything after it stays pending. Where the C library's
// scanf would swallow the start of an exponent or a lone sign that then
// fails to match ("1e" and "1e+" give 1 and lose "e"/"e+" in glibc; "+-3" and
// "." fail and lose the "+" or "."), this reader loses nothing: "1e+" gives 1
// and leaves "e+" pending, "+-3" and "." are not numbers and stay pending
// whole, so a refused entry can be discarded as a whole line.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace console {

struct ScannedNumber {
  enum class Status {
    kNumber,    // value holds the number; consumed covers blanks and number
    kNoNumber,  // the first non-blank does not begin a number; consumed covers the blanks
    // The text ends before a decision: it is all blanks, or (when not
    // complete) the number at its end could still grow. consumed covers the
    // leading blanks, which the caller may drop.
    kNeedMore,
  };
  Status status = Status::kNeedMore;
  std::size_t consumed = 0;
  float value = 0.0f;
};

// Scans text. text_complete: nothing follows text (the input ended), so a
// number at its very end is taken as it stands. With text_complete the result
// is kNeedMore only when text is all blanks.
ScannedNumber ScanNumber(std::string_view text, bool text_complete);

// The number a command-line value holds, read as above, when the value is
// that number and nothing else (no blank before it, nothing after it);
// nullopt otherwise.
std::optional<float> WholeNumber(std::string_view text);

}  // namespace console
