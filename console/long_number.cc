// SPDX-License-Identifier: MIT
// A long number taken a byte at a time.
#include "console/long_number.h"

#include <algorithm>

namespace console {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// Checks at most three bytes, as in "-.5"; a sign or point with no digit after it fails, and so
// does empty text.
bool LongNumber::BeginsNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i < text.size() && text[i] == '.') ++i;
  return i < text.size() && IsDigit(text[i]);
}

// Steps through the grammar with at_, which never moves back. A byte the current state can't use
// breaks out of the switch, where an "e" may still open the exponent; anything else sets kDone,
// and every later call returns false.
bool LongNumber::Take(char c) {
  switch (at_) {
    case At::kStart:
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        at_ = At::kSign;
        return true;
      }
      [[fallthrough]];
    case At::kSign:
    case At::kInteger:
      if (IsDigit(c)) {
        at_ = At::kInteger;
        // Not stored, so "007" keeps just "7"; a number of zeros alone leaves digits_ empty, which
        // Text() handles apart.
        if (digits_.empty() && c == '0') return true;  // a leading zero
        if (digits_.size() < kKeptDigits) {
          digits_.push_back(c);
        } else {
          // A dropped integer digit still makes the value ten times larger.
          scale_ = std::min(scale_ + 1, kExponentCap);
          dropped_nonzero_ = dropped_nonzero_ || c != '0';
        }
        return true;
      }
      if (c == '.') {
        at_ = At::kFraction;
        return true;
      }
      break;
    case At::kFraction:
      if (IsDigit(c)) {
        if (digits_.empty() && c == '0') {
          // For ".005" the two zeros bring scale_ to -2 and the 5 to -3, giving 5e-3.
          scale_ = std::max(scale_ - 1, -kExponentCap);
        } else if (digits_.size() < kKeptDigits) {
          digits_.push_back(c);
          scale_ = std::max(scale_ - 1, -kExponentCap);
        } else {
          // Past the point, a dropped digit leaves the scale as it is.
          dropped_nonzero_ = dropped_nonzero_ || c != '0';
        }
        return true;
      }
      break;
    case At::kExponentMark:
      if (c == '+' || c == '-') {
        exponent_mark_.push_back(c);
        exponent_negative_ = c == '-';
        at_ = At::kExponentSign;
        return true;
      }
      [[fallthrough]];
    case At::kExponentSign:
    case At::kExponent:
      if (IsDigit(c)) {
        at_ = At::kExponent;
        exponent_mark_.clear();
        // Capping at each digit keeps the product far from overflowing, however long the exponent.
        exponent_ = std::min(exponent_ * 10 + (c - '0'), kExponentCap);
        return true;
      }
      break;
    case At::kDone:
      return false;
  }
  if ((at_ == At::kInteger || at_ == At::kFraction) && (c == 'e' || c == 'E')) {
    exponent_mark_.assign(1, c);
    at_ = At::kExponentMark;
    return true;
  }
  at_ = At::kDone;
  return false;
}

std::string LongNumber::Text() const {
  std::string text = negative_ ? "-" : "";
  if (digits_.empty()) {
    // With an exponent, as every text here: what follows the number ("."
    // after "0.000", "e5" after "0e12345") can then never extend it.
    text += "0e0";
  } else {
    text += digits_;
    std::int64_t scale = scale_;
    if (dropped_nonzero_) {
      text += '1';
      // The added "1" is one more digit, so the exponent falls by one to keep the others in place.
      --scale;
    }
    const std::int64_t exponent = exponent_negative_ ? -exponent_ : exponent_;
    text += 'e' + std::to_string(std::clamp(scale + exponent, -3 * kExponentCap, 3 * kExponentCap));
  }
  return text + exponent_mark_;
}

}  // namespace console
