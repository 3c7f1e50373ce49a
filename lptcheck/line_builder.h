// SPDX-License-Identifier: MIT
// One line of a report, built in a buffer kept from line to line: appends
// of literals, numbers and times with no allocation and no call per piece
// (a report of every event writes a line for each few dozen bytes read).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "lptcheck/event.h"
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
    char* const p = Room(n);
    // Most pieces are short: two copies that may overlap, with no call.
    if (n >= 8 && n <= 16) {
      std::uint64_t a, b;
      std::memcpy(&a, s, 8);
      std::memcpy(&b, s + n - 8, 8);
      std::memcpy(p, &a, 8);
      std::memcpy(p + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
      std::uint32_t a, b;
      std::memcpy(&a, s, 4);
      std::memcpy(&b, s + n - 4, 4);
      std::memcpy(p, &a, 4);
      std::memcpy(p + n - 4, &b, 4);
    } else {
      std::memcpy(p, s, n);
    }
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
void AppendHexSlowly(LineBuilder* out, unsigned v, int width);
inline void AppendHex(LineBuilder* out, unsigned v, int width) {
  if (v < 0x100 && width == 2) {  // a byte, as nearly every code is
    char* p = out->Room(2);
    p[0] = "0123456789ABCDEF"[v >> 4];
    p[1] = "0123456789ABCDEF"[v & 0xF];
    out->Commit(p + 2);
    return;
  }
  AppendHexSlowly(out, v, width);
}
void AppendSeconds(LineBuilder* out, sim::Ticks t, sim::Femtoseconds tick_fs, int decimals);
// The point and `decimals` (0-15) decimals of `fs` femtoseconds (below one
// second); nothing for none.
void AppendSecondsFraction(LineBuilder* out, sim::Femtoseconds fs, int decimals);
void AppendScaled(LineBuilder* out, unsigned long long n, int zeros);
void AppendOneDecimal(LineBuilder* out, double x);
void AppendQuotedCodes(LineBuilder* out, const std::string& codes);
// `text` as a quoted JSON string, as sim/json_escape.h writes it.
void AppendJsonString(LineBuilder* out, const std::string& text);

// Times in seconds as AppendSeconds writes them, for a report whose times
// come in order: the ticks of the whole second are found once per second
// of the capture, not divided out of every time.
class SecondsWriter {
 public:
  explicit SecondsWriter(sim::Femtoseconds tick_fs);
  void Append(LineBuilder* out, sim::Ticks t, int decimals) {
    if (per_second_ == 0 || t < start_ || t - start_ >= per_second_) {
      AppendSlowly(out, t, decimals);
      return;
    }
    out->Append(whole_text_, whole_size_);
    AppendSecondsFraction(out, (t - start_) * tick_fs_, decimals);
  }

 private:
  void AppendSlowly(LineBuilder* out, sim::Ticks t, int decimals);

  sim::Femtoseconds tick_fs_;
  std::uint64_t per_second_;  // ticks a second; 0 for ticks of a second or more
  std::uint64_t whole_ = 0;   // the second of the last time, from start_ on
  sim::Ticks start_ = 0;
  char whole_text_[20] = {'0'};  // whole_ in decimal
  std::size_t whole_size_ = 1;
};

// What a report wrote after an event's time, kept for the next event that
// is the same but for its time (a scroll's shift, an address set and a
// temperature read every cycle): compared and copied, not written again.
class TailMemo {
 public:
  // True, with the kept text appended to *line, when `e` is the event it
  // was written for but for its time.
  bool AppendIfSame(const Event& e, LineBuilder* line) const {
    if (!kept_ || !SameButTime(e)) return false;
    line->Append(tail_.data(), tail_.size());
    return true;
  }
  // The text from `from` to the end of `line` is what `e` wrote.
  void Keep(const Event& e, const LineBuilder& line, std::size_t from);

 private:
  bool SameButTime(const Event& e) const {
    return e.kind == last_.kind && e.code == last_.code && e.ignored == last_.ignored &&
           e.has_value == last_.has_value && e.value == last_.value &&
           e.value_bits == last_.value_bits && e.has_celsius == last_.has_celsius &&
           (!e.has_celsius || e.celsius == last_.celsius) && e.device == last_.device &&
           e.name == last_.name && e.detail == last_.detail && e.bits == last_.bits;
  }
  bool kept_ = false;
  Event last_;
  std::string tail_;
};

// A JSON line's times from t ticks of 10^zeros fs, when they are whole
// picoseconds: the picoseconds, then `, "time": "` and the seconds with
// twelve decimals, exactly as AppendScaled and AppendSeconds write them;
// false (nothing written) for other ticks.
bool AppendPicosecondsAndSeconds(LineBuilder* out, sim::Ticks t, int zeros);

// Lines are kept and written in blocks of this much or more (and by Flush).
constexpr std::size_t kReportBlock = 64 << 10;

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
