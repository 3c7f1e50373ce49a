// SPDX-License-Identifier: MIT
// Fuzzes the number reader's text-to-number step against the C library.
//
// glibc's strtof is the reference for where a number ends and what it is,
// with the two differences the reader documents: it reads no hexadecimal
// floats ("0x10" is 0, then "x10") and no "nan(...)" payloads ("nan", then
// "(...)"). Checked on every input:
//   - complete text: the reader's status, end and value equal the
//     reference's, bit for bit (NaN against NaN);
//   - the same text with more to come: the reader either waits for more or
//     decides as the complete text does;
//   - a prefix with more to come that the reader decides on at once is
//     decided as the whole text is (the console decides as soon as it can,
//     so a decision must never depend on bytes not yet typed).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/number_scanner.h"

namespace {

using console::ScannedNumber;
using console::ScanNumber;
using Status = console::ScannedNumber::Status;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The reference: strtof on a copy in which a hexadecimal prefix and a NaN
// payload are cut off, so that strtof stops where a decimal reader must.
ScannedNumber Reference(std::string_view text) {
  ScannedNumber r;
  std::size_t p = 0;
  while (p < text.size() && IsBlank(text[p])) ++p;
  r.consumed = p;
  if (p == text.size()) return r;  // kNeedMore: only blanks
  std::string copy(text);
  std::size_t i = p;
  if (copy[i] == '+' || copy[i] == '-') ++i;
  if (i + 1 < copy.size() && copy[i] == '0' && (copy[i + 1] == 'x' || copy[i + 1] == 'X')) {
    copy[i + 1] = '\0';
  }
  if (i + 3 < copy.size() && (copy[i] | 0x20) == 'n' && (copy[i + 1] | 0x20) == 'a' &&
      (copy[i + 2] | 0x20) == 'n' && copy[i + 3] == '(') {
    copy[i + 3] = '\0';
  }
  char* end = nullptr;
  const char* start = copy.c_str() + p;
  const float value = std::strtof(start, &end);
  if (end == start) {
    r.status = Status::kNoNumber;
    return r;
  }
  r.status = Status::kNumber;
  r.consumed = static_cast<std::size_t>(end - copy.c_str());
  r.value = value;
  return r;
}

bool SameFloat(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool Same(const ScannedNumber& a, const ScannedNumber& b) {
  if (a.status != b.status || a.consumed != b.consumed) return false;
  return a.status != Status::kNumber || SameFloat(a.value, b.value);
}

std::string Show(const ScannedNumber& r) {
  char buf[96];
  const char* s = r.status == Status::kNumber     ? "number"
                  : r.status == Status::kNoNumber ? "no number"
                                                  : "need more";
  std::snprintf(buf, sizeof buf, "%s, consumed %zu, value %a", s, r.consumed,
                static_cast<double>(r.value));
  return buf;
}

[[noreturn]] void Fail(const char* what, std::string_view text, const ScannedNumber& got,
                       const ScannedNumber& want) {
  std::fprintf(stderr, "number reader: %s on \"%.*s\": got %s, want %s\n", what,
               static_cast<int>(text.size()), text.data(), Show(got).c_str(), Show(want).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The last byte chooses the prefix for the early-decision check.
  const std::size_t cut = data[size - 1] % size;
  const std::string_view text(reinterpret_cast<const char*>(data), size - 1);

  const ScannedNumber want = Reference(text);
  const ScannedNumber complete = ScanNumber(text, true);
  if (!Same(complete, want)) Fail("differs from strtof", text, complete, want);

  const ScannedNumber open = ScanNumber(text, false);
  if (open.status != Status::kNeedMore && !Same(open, complete)) {
    Fail("decided early, wrongly", text, open, complete);
  }
  if (open.consumed > text.size()) Fail("consumed past the end", text, open, complete);

  const std::string_view prefix = text.substr(0, cut);
  const ScannedNumber early = ScanNumber(prefix, false);
  if (early.status != Status::kNeedMore && !Same(early, complete)) {
    Fail("a prefix decided differently", prefix, early, complete);
  }
  return 0;
}
