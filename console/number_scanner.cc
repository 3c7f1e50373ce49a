// SPDX-License-Identifier: MIT
// The number grammar of scanf("%f"), matched by hand to find where the number
// ends; the conversion itself is strtof's, so it is correctly rounded.
#include "console/number_scanner.h"

#include <cstdlib>
#include <string>

namespace console {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}

int Lower(int c) {
  return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

// Walks the text and remembers whether any decision looked past its end.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  // The byte at i, or -1 past the end.
  int At(std::size_t i) {
    if (i < text_.size()) return static_cast<unsigned char>(text_[i]);
    hit_end_ = true;
    return -1;
  }
  bool hit_end() const { return hit_end_; }

 private:
  std::string_view text_;
  bool hit_end_ = false;
};

// How many letters of word (lower case) match the text from i on.
std::size_t MatchWord(Cursor& cur, std::size_t i, std::string_view word) {
  std::size_t k = 0;
  while (k < word.size() && Lower(cur.At(i + k)) == word[k]) ++k;
  return k;
}

// End of the number that starts at s (after the blanks), or s when there is
// none.
std::size_t MatchNumber(Cursor& cur, std::size_t s) {
  std::size_t i = s;
  if (cur.At(i) == '+' || cur.At(i) == '-') ++i;
  const int first = Lower(cur.At(i));
  if (first == 'i') {
    const std::size_t k = MatchWord(cur, i, "infinity");
    if (k == 8) return i + 8;
    return k >= 3 ? i + 3 : s;
  }
  if (first == 'n') return MatchWord(cur, i, "nan") == 3 ? i + 3 : s;

  std::size_t digits = 0;
  while (IsDigit(cur.At(i))) ++i, ++digits;
  if (cur.At(i) == '.') {
    ++i;
    while (IsDigit(cur.At(i))) ++i, ++digits;
  }
  if (digits == 0) return s;
  const std::size_t mantissa_end = i;
  if (Lower(cur.At(i)) != 'e') return mantissa_end;
  ++i;
  if (cur.At(i) == '+' || cur.At(i) == '-') ++i;
  if (!IsDigit(cur.At(i))) return mantissa_end;
  while (IsDigit(cur.At(i))) ++i;
  return i;
}

}  // namespace

ScannedNumber ScanNumber(std::string_view text, bool text_complete) {
  ScannedNumber r;
  std::size_t p = 0;
  while (p < text.size() && IsBlank(text[p])) ++p;
  r.consumed = p;
  if (p == text.size()) {
    r.status = ScannedNumber::Status::kNeedMore;
    return r;
  }
  Cursor cur(text);
  const std::size_t end = MatchNumber(cur, p);
  if (cur.hit_end() && !text_complete) {
    r.status = ScannedNumber::Status::kNeedMore;
    return r;
  }
  if (end == p) {
    r.status = ScannedNumber::Status::kNoNumber;
    return r;
  }
  const std::string number(text.substr(p, end - p));  // strtof needs a terminated copy
  r.status = ScannedNumber::Status::kNumber;
  r.value = std::strtof(number.c_str(), nullptr);
  r.consumed = end;
  return r;
}

std::optional<float> WholeNumber(std::string_view text) {
  if (text.empty() || IsBlank(text[0])) return std::nullopt;
  const ScannedNumber n = ScanNumber(text, true);
  if (n.status != ScannedNumber::Status::kNumber || n.consumed != text.size()) return std::nullopt;
  return n.value;
}

}  // namespace console
