// SPDX-License-Identifier: MIT
// One line of a report, built in a buffer kept from line to line: appends
// of literals, numbers and times with no allocation and no call per piece
// (a report of every event writes a line for each few dozen bytes read).
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "sim/timing.h"

namespace lptcheck {

class LineBuilder {
 public:
  LineBuilder() : buf_(new char[kStart]), capacity_(kStart) {}

  void clear() { size_ = 0; }
  std::size_t size() const { return size_; }
  const char* data() const { return buf_.get(); }
  // Cuts the line to its first `n` characters.
  void resize(std::size_t n) {
    if (n < size_) size_ = n;
  }
  // Where `c` is from `from` on, or std::string::npos.
  std::size_t find(char c, std::size_t from) const {
    if (from >= size_) return std::string::npos;
    const void* at = std::memchr(buf_.get() + from, c, size_ - from);
    return at == nullptr ? std::string::npos
                         : static_cast<std::size_t>(static_cast<const char*>(at) - buf_.get());
  }

  void Append(const char* s, std::size_t n) {
    std::memcpy(Room(n), s, n);
    size_ += n;
  }
  LineBuilder& operator+=(char c) {
    *Room(1) = c;
    ++size_;
    return *this;
  }
  // Up to the first NUL, as printf's %s takes a string.
  LineBuilder& operator+=(const char* s) {
    Append(s, std::strlen(s));
    return *this;
  }
  LineBuilder& operator+=(const std::string& s) {
    Append(s.data(), s.size());
    return *this;
  }

  // Room for n more characters at the end; Commit says where they end.
  char* Room(std::size_t n) {
    if (capacity_ - size_ < n) Grow(n);
    return buf_.get() + size_;
  }
  void Commit(const char* end) { size_ = static_cast<std::size_t>(end - buf_.get()); }

 private:
  static constexpr std::size_t kStart = 4096;
  void Grow(std::size_t n) {
    std::size_t capacity = 2 * capacity_;
    while (capacity - size_ < n) capacity *= 2;
    std::unique_ptr<char[]> bigger(new char[capacity]);
    std::memcpy(bigger.get(), buf_.get(), size_);
    buf_ = std::move(bigger);
    capacity_ = capacity;
  }
  std::unique_ptr<char[]> buf_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

// The same numbers and texts as the std::string forms in report.h.
void AppendDecimal(LineBuilder* out, unsigned long long n);
void AppendHex(LineBuilder* out, unsigned v, int width);
void AppendSeconds(LineBuilder* out, sim::Ticks t, sim::Femtoseconds tick_fs, int decimals);
void AppendScaled(LineBuilder* out, unsigned long long n, int zeros);
void AppendOneDecimal(LineBuilder* out, double x);
void AppendQuotedCodes(LineBuilder* out, const std::string& codes);
// `text` as a quoted JSON string, as sim/json_escape.h writes it.
void AppendJsonString(LineBuilder* out, const std::string& text);

// A line built whole to `out`. lptcheck has one thread: the stream's lock
// is left alone where the C library allows it.
inline void WriteLine(const LineBuilder& line, std::FILE* out) {
#ifdef __GLIBC__
  fwrite_unlocked(line.data(), 1, line.size(), out);
#else
  std::fwrite(line.data(), 1, line.size(), out);
#endif
}

}  // namespace lptcheck
