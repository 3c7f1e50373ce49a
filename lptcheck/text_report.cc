// SPDX-License-Identifier: MIT
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lptcheck/line_builder.h"
#include "lptcheck/report.h"

namespace lptcheck {

void AppendQuotedCodes(std::string* out, const std::string& codes) {
  *out += '"';
  for (char ch : codes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      *out += '\\';
      *out += ch;
    } else if (c >= 0x20 && c < 0x7F) {
      *out += ch;
    } else {
      *out += "\\x";
      AppendHex(out, c, 2);
    }
  }
  *out += '"';
}

void AppendQuotedCodes(LineBuilder* out, const std::string& codes) {
  // At most four characters a code.
  char* const start = out->Room(2 + 4 * codes.size());
  char* p = start;
  *p++ = '"';
  for (char ch : codes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      *p++ = '\\';
      *p++ = ch;
    } else if (c >= 0x20 && c < 0x7F) {
      *p++ = ch;
    } else {
      *p++ = '\\';
      *p++ = 'x';
      *p++ = "0123456789ABCDEF"[c >> 4];
      *p++ = "0123456789ABCDEF"[c & 0xF];
    }
  }
  *p++ = '"';
  out->Commit(p);
}

namespace {

// Whether any of the eight bytes of x needs a JSON escape: below 0x20, from
// 0x7F on, `"` or `\\`.
inline bool AnyToEscape(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  auto zero_byte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  const std::uint64_t below_0x20 = (x - 0x20 * kOnes) & ~x & kHigh;  // also for bytes from 0x80
  const std::uint64_t from_0x7f = (x + 0x01 * kOnes) & kHigh;        // 0x7F and up (and carries)
  return ((below_0x20 | from_0x7f | (x & kHigh) | zero_byte(x ^ ('"' * kOnes)) |
           zero_byte(x ^ ('\\' * kOnes)))) != 0;
}

}  // namespace

// The codes a JSON string takes as they are.
struct JsonPlainTable {
  bool plain[256] = {};
  constexpr JsonPlainTable() {
    for (int c = 0x20; c < 0x7F; ++c) plain[c] = c != '"' && c != '\\';
  }
};
constexpr JsonPlainTable kJsonPlain;

void AppendJsonString(LineBuilder* out, const std::string& text) {
  // The escapes of sim/json_escape.h: `"` and `\\` with a backslash, codes
  // outside 0x20-0x7E as \\u00XX (lower-case hex), at most six characters a
  // code. Eight characters at a time while none needs one.
  char* const start = out->Room(2 + 6 * text.size() + 8);
  char* p = start;
  *p++ = '"';
  const char* in = text.data();
  const char* const end = in + text.size();
  while (end - in >= 8) {
    std::uint64_t x;
    std::memcpy(&x, in, 8);
    if (AnyToEscape(x)) break;
    std::memcpy(p, in, 8);
    p += 8;
    in += 8;
  }
  for (; in < end; ++in) {
    const unsigned char c = static_cast<unsigned char>(*in);
    if (kJsonPlain.plain[c]) {
      *p++ = static_cast<char>(c);
    } else if (c == '"' || c == '\\') {
      *p++ = '\\';
      *p++ = static_cast<char>(c);
    } else {
      std::memcpy(p, "\\u00", 4);
      p[4] = "0123456789abcdef"[c >> 4];
      p[5] = "0123456789abcdef"[c & 0xF];
      p += 6;
    }
  }
  *p++ = '"';
  out->Commit(p);
}

std::string QuoteCodes(const std::string& codes) {
  std::string out;
  AppendQuotedCodes(&out, codes);
  return out;
}

namespace {

// "00" to "99", for writing numbers two digits at a time.
struct TwoDigitTable {
  char digits[200] = {};
  constexpr TwoDigitTable() {
    for (int i = 0; i < 100; ++i) {
      digits[2 * i] = static_cast<char>('0' + i / 10);
      digits[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr TwoDigitTable kTwoDigits;

// n (below 100) as two digits at p.
inline void PutTwoDigits(char* p, unsigned n) {
  std::memcpy(p, kTwoDigits.digits + 2 * n, 2);
}

// n in decimal, ending just before `end`: where it begins.
inline char* PutDecimal(char* end, unsigned long long n) {
  char* p = end;
  // Eight digits at a time in 32 bits, then two at a time.
  while (n >= 100000000) {
    const auto block = static_cast<std::uint32_t>(n % 100000000);
    n /= 100000000;
    p -= 8;
    const std::uint32_t high = block / 10000, low = block % 10000;
    PutTwoDigits(p, high / 100);
    PutTwoDigits(p + 2, high % 100);
    PutTwoDigits(p + 4, low / 100);
    PutTwoDigits(p + 6, low % 100);
  }
  auto m = static_cast<std::uint32_t>(n);
  while (m >= 100) {
    p -= 2;
    PutTwoDigits(p, m % 100);
    m /= 100;
  }
  n = m;
  if (n >= 10) {
    p -= 2;
    PutTwoDigits(p, static_cast<unsigned>(n));
  } else {
    *--p = static_cast<char>('0' + n);
  }
  return p;
}

// n (below 10^6) as six digits at p.
inline void PutSixDigits(char* p, unsigned n) {
  PutTwoDigits(p, n / 10000);
  PutTwoDigits(p + 2, n / 100 % 100);
  PutTwoDigits(p + 4, n % 100);
}

}  // namespace

void AppendDecimal(std::string* out, unsigned long long n) {
  char digits[20];
  char* const end = digits + sizeof digits;
  const char* p = PutDecimal(end, n);
  out->append(p, static_cast<std::size_t>(end - p));
}

void AppendDecimal(LineBuilder* out, unsigned long long n) {
  char digits[20];
  char* const end = digits + sizeof digits;
  const char* p = PutDecimal(end, n);
  out->Append(p, static_cast<std::size_t>(end - p));
}

void AppendHexSlowly(LineBuilder* out, unsigned v, int width) {
  std::string hex;
  AppendHex(&hex, v, width);
  *out += hex;
}

void AppendHex(std::string* out, unsigned v, int width) {
  char digits[8];
  char* p = digits + sizeof digits;
  do {
    *--p = "0123456789ABCDEF"[v & 0xF];
    v >>= 4;
  } while (v != 0);
  const int n = static_cast<int>(digits + sizeof digits - p);
  if (width > n) out->append(static_cast<std::size_t>(width - n), '0');
  out->append(p, digits + sizeof digits);
}

void AppendOneDecimal(LineBuilder* out, double x) {
  std::string s;
  AppendOneDecimal(&s, x);
  *out += s;
}

void AppendOneDecimal(std::string* out, double x) {
  // Halves, as a DS1620 counts, are exact in a double and print without
  // rounding; anything else goes to printf.
  const double twice = x * 2;
  if (std::isfinite(x) && std::fabs(x) < 1e15 && twice == std::floor(twice)) {
    if (std::signbit(x)) *out += '-';
    const auto halves = static_cast<unsigned long long>(std::fabs(twice));
    AppendDecimal(out, halves / 2);
    *out += halves % 2 != 0 ? ".5" : ".0";
    return;
  }
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.1f", x);
  *out += buf;
}

int ZerosOf(sim::Femtoseconds fs) {
  int zeros = 0;
  for (; fs >= 10 && fs % 10 == 0; fs /= 10) ++zeros;
  return zeros;
}

void AppendScaled(std::string* out, unsigned long long n, int zeros) {
  AppendDecimal(out, n);
  if (n != 0) out->append(static_cast<std::size_t>(zeros), '0');
}

namespace {

void AppendZeros(LineBuilder* out, int n) {
  if (n <= 0) return;
  // Sixteen written, n kept: no call for the few a time needs.
  char* p = out->Room(static_cast<std::size_t>(n) + 16);
  std::memcpy(p, "0000000000000000", 16);
  if (n > 16) std::memset(p + 16, '0', static_cast<std::size_t>(n - 16));
  out->Commit(p + n);
}

}  // namespace

bool AppendPicosecondsAndSeconds(LineBuilder* out, sim::Ticks t, int zeros) {
  // A tick of 10^zeros fs from 1 ps to 100 ms: both numbers are t's digits,
  // the picoseconds followed by zeros - 3 zeros, the seconds with a point
  // before their last 15 - zeros and zeros - 3 zeros after them.
  if (zeros < 3 || zeros >= 15) return false;
  char digits[20];
  char* const end = digits + sizeof digits;
  const char* d = PutDecimal(end, t);
  const int n = static_cast<int>(end - d);
  out->Append(d, static_cast<std::size_t>(n));
  if (t != 0) AppendZeros(out, zeros - 3);
  out->Append(", \"time\": \"", 11);
  const int decimals = 15 - zeros;  // in t's unit
  if (n > decimals) {
    out->Append(d, static_cast<std::size_t>(n - decimals));
    *out += '.';
    out->Append(d + n - decimals, static_cast<std::size_t>(decimals));
  } else {
    out->Append("0.", 2);
    AppendZeros(out, decimals - n);
    out->Append(d, static_cast<std::size_t>(n));
  }
  AppendZeros(out, zeros - 3);
  return true;
}

void TailMemo::Keep(const Event& e, const LineBuilder& line, std::size_t from) {
  last_ = e;
  tail_.assign(line.data() + from, line.size() - from);
  kept_ = true;
}

void AppendScaled(LineBuilder* out, unsigned long long n, int zeros) {
  AppendDecimal(out, n);
  if (n != 0 && zeros > 0) {
    char* p = out->Room(static_cast<std::size_t>(zeros) + 16);
    std::memcpy(p, "0000000000000000", 16);  // up to 17 zeros (100 s in fs) in two
    if (zeros > 16) std::memset(p + 16, '0', static_cast<std::size_t>(zeros - 16));
    out->Commit(p + zeros);
  }
}

void AppendSeconds(LineBuilder* out, sim::Ticks t, sim::Femtoseconds tick_fs, int decimals) {
  constexpr sim::Femtoseconds kFsPerSecond = 1000 * sim::kFsPerMs;
  sim::Femtoseconds f = 0;  // the fraction of a second, in femtoseconds
  if (tick_fs >= kFsPerSecond) {
    AppendScaled(out, t, ZerosOf(tick_fs / kFsPerSecond));  // no product to overflow
  } else {
    const std::uint64_t per_second = kFsPerSecond / tick_fs;
    AppendDecimal(out, t / per_second);
    f = t % per_second * tick_fs;
  }
  AppendSecondsFraction(out, f, decimals);
}

SecondsWriter::SecondsWriter(sim::Femtoseconds tick_fs)
    : tick_fs_(tick_fs),
      per_second_(tick_fs < 1000 * sim::kFsPerMs ? 1000 * sim::kFsPerMs / tick_fs : 0) {}

void SecondsWriter::AppendSlowly(LineBuilder* out, sim::Ticks t, int decimals) {
  if (per_second_ == 0) {
    AppendSeconds(out, t, tick_fs_, decimals);
    return;
  }
  whole_ = t / per_second_;
  start_ = whole_ * per_second_;
  char* const end = whole_text_ + sizeof whole_text_;
  const char* p = PutDecimal(end, whole_);
  whole_size_ = static_cast<std::size_t>(end - p);
  std::memmove(whole_text_, p, whole_size_);
  out->Append(whole_text_, whole_size_);
  AppendSecondsFraction(out, (t - start_) * tick_fs_, decimals);
}

void AppendSecondsFraction(LineBuilder* out, sim::Femtoseconds f, int decimals) {
  constexpr int kFsDigits = 15;
  if (decimals <= 0) return;
  // The fifteen decimals (f is below 10^15), of which as many as asked.
  char* const point = out->Room(1 + kFsDigits);
  *point = '.';
  // Only the blocks of digits that are kept.
  PutSixDigits(point + 1, static_cast<unsigned>(f / 1000000000));
  if (decimals > 6) PutSixDigits(point + 7, static_cast<unsigned>(f / 1000 % 1000000));
  if (decimals > 12) {
    const auto last = static_cast<unsigned>(f % 1000);
    point[13] = static_cast<char>('0' + last / 100);
    PutTwoDigits(point + 14, last % 100);
  }
  out->Commit(point + 1 + (decimals < kFsDigits ? decimals : kFsDigits));
}

void AppendSeconds(std::string* out, sim::Ticks t, sim::Femtoseconds tick_fs, int decimals) {
  constexpr sim::Femtoseconds kFsPerSecond = 1000 * sim::kFsPerMs;
  constexpr int kFsDigits = 15;
  sim::Femtoseconds f = 0;  // the fraction of a second, in femtoseconds
  if (tick_fs >= kFsPerSecond) {
    AppendScaled(out, t, ZerosOf(tick_fs / kFsPerSecond));  // no product to overflow
  } else {
    const std::uint64_t per_second = kFsPerSecond / tick_fs;
    AppendDecimal(out, t / per_second);
    f = t % per_second * tick_fs;
  }
  if (decimals <= 0) return;
  char frac[kFsDigits];
  for (int i = kFsDigits - 1; i >= 0; --i) {
    frac[i] = static_cast<char>('0' + f % 10);
    f /= 10;
  }
  *out += '.';
  out->append(frac, static_cast<std::size_t>(decimals < kFsDigits ? decimals : kFsDigits));
}

std::string FormatSeconds(sim::Ticks t, sim::Femtoseconds tick_fs, int decimals) {
  std::string out;
  AppendSeconds(&out, t, tick_fs, decimals);
  return out;
}

int SecondsDecimals(sim::Femtoseconds tick_fs) {
  const int decimals = 15 - ZerosOf(tick_fs);
  return decimals > 0 ? decimals : 0;
}

namespace {

class TextReport : public Report {
 public:
  TextReport(std::FILE* out, bool quiet, sim::Femtoseconds tick_fs)
      : out_(out),
        quiet_(quiet),
        tick_fs_(tick_fs),
        decimals_(SecondsDecimals(tick_fs)),
        seconds_(tick_fs) {}
  ~TextReport() override { Flush(); }

  void Flush() override {
    WriteLine(line_, out_);
    line_.clear();
  }

  bool Wants(Event::Kind kind) const override {
    return !quiet_ || kind == Event::Kind::kViolation || kind == Event::Kind::kNotChecked;
  }

  // An instruction's or a read's "NAME[: DETAIL] (0xNN)".
  void AppendNameDetailAndCode(const Event& e) {
    // (Up to a NUL, as printf's %s: names and fields never hold one.)
    AppendUpToNul(e.name);
    if (!e.detail.empty()) {
      line_ += ": ";
      AppendUpToNul(e.detail);
    }
    line_ += " (0x";
    AppendHex(&line_, static_cast<unsigned>(e.code), 2);
    line_ += ')';
  }

  void AppendUpToNul(const std::string& s) {
    const std::size_t n = s.find('\0');
    line_.Append(s.data(), n == std::string::npos ? s.size() : n);
  }

  void OnEvent(const Event& e) override {
    if (!Wants(e.kind)) return;
    // Built in one string kept from line to line; strings go in as far as
    // their first NUL, as printf's %s takes them.
    // Lines are kept in line_ until a block of them is written.
    seconds_.Append(&line_, e.t, decimals_);
    if (!memo_.AppendIfSame(e, &line_)) {
      const std::size_t tail = line_.size();
      AppendTail(e);
      memo_.Keep(e, line_, tail);
    }
    if (line_.size() >= kReportBlock) Flush();
  }

  // What follows the time: the event's line.
  void AppendTail(const Event& e) {
    switch (e.kind) {
      case Event::Kind::kInstruction:
        line_ += " s  lcd     ";
        AppendNameDetailAndCode(e);
        if (e.ignored) line_ += ", ignored: the controller was busy";
        break;
      case Event::Kind::kText:
        line_ += " s  lcd     ";
        line_ += e.name == "CGRAM" ? "CGRAM data " : "text ";
        AppendQuotedCodes(&line_, e.detail);
        line_ += " at 0x";
        AppendHex(&line_, static_cast<unsigned>(e.code), 2);
        if (e.ignored) line_ += ", ignored: the controller was busy";
        break;
      case Event::Kind::kRead:
        line_ += " s  lcd     read ";
        AppendNameDetailAndCode(e);
        break;
      case Event::Kind::kTransaction: {
        line_ += " s  ds1620  ";
        line_ += e.name.c_str();
        line_ += " (0x";
        AppendHex(&line_, static_cast<unsigned>(e.code), 2);
        line_ += ')';
        const std::size_t value_from = line_.size();
        if (e.has_value) {
          line_ += ": 0x";
          AppendHex(&line_, e.value, e.value_bits > 8 ? 3 : 2);
          if (e.has_celsius) {
            line_ += " = ";
            AppendOneDecimal(&line_, e.celsius);
            line_ += " C";
          }
        }
        if (!e.detail.empty()) {
          line_ += e.has_value ? ", " : ": ";
          line_ += e.detail;
        }
        if (!e.bits.empty() || (e.detail.find("cut short") != std::string::npos)) {
          line_ += "; received ";
          AppendDecimal(&line_, e.bits.size());
          line_ += " bits";
          if (!e.bits.empty()) {
            line_ += ": ";
            line_ += e.bits;
            line_ += " (first sent first)";
          }
        }
        // The value was one string printed with %s: up to its first NUL.
        const std::size_t nul = line_.find('\0', value_from);
        if (nul != std::string::npos) line_.resize(nul);
        break;
      }
      case Event::Kind::kViolation:
        line_ += " s  VIOLATION ";
        line_ += e.device.c_str();
        line_ += ": ";
        line_ += e.detail.c_str();
        break;
      case Event::Kind::kNotChecked:
        line_ += " s  not checked: ";
        line_ += e.name.c_str();
        line_ += " (";
        line_ += e.detail.c_str();
        line_ += ')';
        break;
    }
    line_ += '\n';
  }

  void OnSummary(const Summary& s) override {
    Flush();
    const std::string times = s.resolution == 0
                                  ? "exact times"
                                  : "sampled every " + sim::FormatDuration(s.resolution, tick_fs_);
    std::fprintf(out_,
                 "summary: %s s captured; %llu LCD instructions, %llu characters, %llu DS1620 "
                 "transactions; %llu violations; %llu rules not checked; HD44780 timing for VCC "
                 "%s, %s\n",
                 FormatSeconds(s.end, tick_fs_, decimals_).c_str(),
                 static_cast<unsigned long long>(s.instructions),
                 static_cast<unsigned long long>(s.characters),
                 static_cast<unsigned long long>(s.transactions),
                 static_cast<unsigned long long>(s.violations),
                 static_cast<unsigned long long>(s.not_checked), s.lcd_column.c_str(),
                 times.c_str());
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
      std::fprintf(out_, "LCD line %zu: %s\n", i + 1, QuoteCodes(s.lines[i]).c_str());
    }
  }

 private:
  std::FILE* out_;
  bool quiet_;
  sim::Femtoseconds tick_fs_;
  int decimals_;
  SecondsWriter seconds_;
  TailMemo memo_;
  LineBuilder line_;
};

}  // namespace

std::unique_ptr<Report> MakeTextReport(std::FILE* out, bool quiet, sim::Femtoseconds tick_fs) {
  return std::make_unique<TextReport>(out, quiet, tick_fs);
}

}  // namespace lptcheck
