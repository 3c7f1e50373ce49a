// SPDX-License-Identifier: MIT
// One pending line of number input, taken a byte at a time.
#include "console/pending_line.h"

namespace console {
namespace {

// The blanks the scanner skips within a line.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool MayBeginNumber(char c) {
  return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

// Whether the token that begins `look` is a number is known from `look`:
// LongNumber::BeginsNumber needs a sign, a point and a digit at most.
bool NumberDecided(std::string_view look) {
  if (look.size() >= 3 || LongNumber::BeginsNumber(look)) return true;
  for (char c : look) {
    if (c != '+' && c != '-' && c != '.') return true;
  }
  return false;
}

}  // namespace

void PendingLine::Keep(std::string_view text) {
  if (dropped_) return;
  if (text_.size() + text.size() > kMaxPendingBytes) {
    dropped_ = true;
    return;
  }
  text_ += text;
}

void PendingLine::EndNumber() {
  Keep(number_raw_.size() <= kKeptAsTyped ? std::string_view(number_raw_) : number_->Text());
  number_.reset();
  number_raw_.clear();
  at_token_start_ = false;
  after_blank_ = false;
}

PendingLine::Step PendingLine::Take(std::string_view bytes, bool ended) {
  waits_for_lf_ = false;
  std::size_t i = 0;
  const auto step = [&](bool done) {
    took_any_ = took_any_ || i > 0;
    return Step{i, done};
  };
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (number_) {
      if (number_->Take(c)) {
        if (number_raw_.size() <= kKeptAsTyped) number_raw_ += c;
        ++i;
        continue;
      }
      EndNumber();  // c is what follows the number, taken below
    }
    if (c == '\n') {
      text_ += c;  // the line end is kept past the bound
      ++i;
      return step(true);
    }
    if (c == '\r') {
      if (i + 1 == bytes.size() && !ended) {
        waits_for_lf_ = true;
        return step(false);
      }
      text_ += c;
      ++i;
      if (i < bytes.size() && bytes[i] == '\n') {
        text_ += '\n';
        ++i;
      }
      return step(true);
    }
    if (IsBlank(c)) {
      if (!after_blank_) Keep(std::string_view(&c, 1));
      after_blank_ = true;
      at_token_start_ = true;
      ++i;
      continue;
    }
    if (at_token_start_ && !dropped_ && MayBeginNumber(c)) {
      const std::string_view look = bytes.substr(i, 3);
      if (!ended && !NumberDecided(look)) return step(false);
      if (LongNumber::BeginsNumber(look)) {
        number_.emplace();
        continue;  // c is the number's first byte
      }
    }
    Keep(std::string_view(&c, 1));
    after_blank_ = false;
    at_token_start_ = false;
    ++i;
  }
  if (ended) {
    if (number_) EndNumber();
    return step(true);
  }
  return step(false);
}

}  // namespace console
