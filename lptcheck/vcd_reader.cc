// SPDX-License-Identifier: MIT
#include "lptcheck/vcd_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "lptcheck/capture_kinds.h"
#include "lptcheck/level_assembly.h"
#include "lptcheck/sample_period.h"
#include "lptcheck/wire_map.h"

namespace lptcheck {
namespace {

using sim::Ticks;
using vcd_detail::kLevelOf;
using vcd_detail::kNoValue;

struct Malformed {
  std::string what;
  bool cut = false;
  bool names = false;
};

// The refusals of the hot path, out of line: their strings are built only
// when a file is refused.
[[noreturn, gnu::cold, gnu::noinline]] void Refuse(const char* before, std::string_view what,
                                                   const char* after) {
  throw Malformed{before + std::string(what) + after};
}

bool ParseInt(std::string_view s, int* out) {
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

class VcdReader::Reader {
 public:
  Reader(VcdTokens& tokens, const SignalNames& names, const TimeBase& time_base)
      : tokens_(tokens), names_(names), time_base_(time_base) {}

  void ReadHeader();
  void ReadBody(VcdSink* sink);
  const VcdHeader& header() const { return header_; }
  const VcdTokens& tokens() const { return tokens_; }

 private:
  static constexpr int kUnknown = LevelAssembly::kUnknown;

  std::string_view Word(const char* missing);
  bool NextWord(std::string_view* w);
  [[noreturn]] void Cut(const std::string& what);
  void SkipToEnd(const std::string& section);
  void Header();
  void Timescale();
  void Var();
  void Comment();
  void ResolveWires();
  void Body();
  void Changes();
  void Dispatch(std::string_view w);
  void Time(std::string_view w);
  void Scalar(char value, std::string_view id);
  void Vector(std::string_view value, std::string_view id);
  int Lookup(std::string_view id) const { return levels_.Lookup(id); }
  VcdTokens& tokens_;
  const SignalNames& names_;
  const TimeBase time_base_;
  LevelAssembly levels_;

  VcdHeader header_;
  std::vector<std::string> scopes_;
  std::vector<Declaration> declarations_;
  double stated_rate_hz_ = 0;  // from an analyser's comment
  std::string vector_value_;   // a vector's value while its identifier is read
  std::string open_section_;   // $dumpvars and the like until their $end

  bool in_body_ = false;
};

inline bool VcdReader::Reader::NextWord(std::string_view* w) {
  if (tokens_.Next(w)) {
    // In the body a last word with nothing after it may be cut ("#12" of
    // "#1234", "1a" of "1ab"); only $end is whole whatever followed. (In
    // the header a cut word is always followed by a missing $end.)
    if (in_body_ && tokens_.last_word_at_end() && *w != "$end") {
      if ((*w)[0] == '#') {
        levels_.Flush();  // the changes before a time stamp are whole
        Cut("a time stamp");
      }
      Cut("a value change");
    }
    return true;
  }
  if (!tokens_.error().empty()) throw Malformed{tokens_.error()};
  return false;
}

void VcdReader::Reader::Cut(const std::string& what) {
  if (!in_body_) throw Malformed{"capture ends in the header (truncated: " + what + ")", true};
  // Everything before the current time has been seen whole; the changes at
  // it may be incomplete, so they are not handed over.
  levels_.End(false);
  const std::string at =
      levels_.time_seen() ? "at #" + std::to_string(levels_.time()) : "before its first time";
  throw Malformed{"capture ends " + at + " in the middle of " + what, true};
}

std::string_view VcdReader::Reader::Word(const char* missing) {
  std::string_view w;
  if (!NextWord(&w)) Cut(missing);
  return w;
}

void VcdReader::Reader::SkipToEnd(const std::string& section) {
  const std::string missing = section + " (no $end to " + section + ")";
  while (Word(missing.c_str()) != "$end") {
  }
}

void VcdReader::Reader::Timescale() {
  std::string text;
  for (std::string_view w = Word("$timescale"); w != "$end"; w = Word("$timescale")) text += w;
  // "1ns/1fs": the times count in the finer unit.
  const std::size_t slash = text.find('/');
  const std::string unit_text = slash == std::string::npos ? text : text.substr(slash + 1);
  std::uint64_t n = 0;
  const char* p = unit_text.data();
  const char* end = unit_text.data() + unit_text.size();
  auto [q, ec] = std::from_chars(p, end, n);
  const std::string_view unit(q, static_cast<std::size_t>(end - q));
  std::uint64_t fs = 0;  // femtoseconds per unit
  if (unit == "s") fs = 1000000000000000ull;
  if (unit == "ms") fs = 1000000000000ull;
  if (unit == "us") fs = 1000000000ull;
  if (unit == "ns") fs = 1000000ull;
  if (unit == "ps") fs = 1000ull;
  if (unit == "fs") fs = 1;
  if (ec != std::errc() || (n != 1 && n != 10 && n != 100) || fs == 0) {
    throw Malformed{"timescale '" + text + "' is not 1, 10 or 100 of s, ms, us, ns, ps or fs"};
  }
  header_.tick_fs = fs * n;
}

// sigrok-cli notes its sample rate in a comment, "Acquisition with 12/16
// channels at 24 MHz"; its timescale is finer than the samples.
void VcdReader::Reader::Comment() {
  std::string before, last;
  for (std::string_view w = Word("$comment (no $end to $comment)"); w != "$end";
       w = Word("$comment (no $end to $comment)")) {
    double scale = 0;
    if (w == "Hz") scale = 1;
    if (w == "kHz") scale = 1e3;
    if (w == "MHz") scale = 1e6;
    if (w == "GHz") scale = 1e9;
    if (w == "THz") scale = 1e12;
    if (scale > 0 && before == "at") {
      double rate = 0;
      const auto [p, ec] = std::from_chars(last.data(), last.data() + last.size(), rate);
      if (ec == std::errc() && p == last.data() + last.size() && rate > 0) {
        stated_rate_hz_ = rate * scale;
      }
    }
    before = last;
    last = w;
  }
}

void VcdReader::Reader::Var() {
  const std::string type(Word("a $var without its type"));
  int width = 0;
  const std::string width_word(Word("a $var without its width"));
  if (!ParseInt(width_word, &width) || width < 1) {
    throw Malformed{"$var width '" + width_word + "' is no number"};
  }
  Declaration d;
  d.id = std::string(Word("a $var without its identifier"));
  std::string name(Word("a $var without its name"));
  std::string range;
  for (std::string_view w = Word("no $end to $var"); w != "$end"; w = Word("no $end to $var")) {
    range += w;
  }
  // "D[7:0]", "D [7:0]", "D [3]": the name and the bits it carries.
  const std::size_t bracket = name.find('[');
  if (bracket != std::string::npos) {
    range = name.substr(bracket) + range;
    name.resize(bracket);
  }
  d.width = type == "real" || type == "string" || type == "event" ? 0 : width;
  if (range.size() > 2 && range.front() == '[' && range.back() == ']') {
    const std::string_view inside = std::string_view(range).substr(1, range.size() - 2);
    const std::size_t colon = inside.find(':');
    if (colon == std::string_view::npos) {
      d.has_range = ParseInt(inside, &d.left);
      d.right = d.left;
    } else {
      d.has_range = ParseInt(inside.substr(0, colon), &d.left) &&
                    ParseInt(inside.substr(colon + 1), &d.right);
    }
  }
  d.path = scopes_;
  d.path.push_back(name);
  levels_.Declare(d.id);
  declarations_.push_back(std::move(d));
}

void VcdReader::Reader::Header() {
  for (;;) {
    std::string_view w;
    if (!NextWord(&w)) Cut("no $enddefinitions");
    if (w == "$enddefinitions") {
      SkipToEnd("$enddefinitions");
      return;
    }
    if (w == "$timescale") {
      Timescale();
    } else if (w == "$var") {
      Var();
    } else if (w == "$comment") {
      Comment();
    } else if (w == "$scope") {
      Word("$scope");  // its kind: module, task, begin, ...
      std::string name(Word("$scope"));
      SkipToEnd("$scope");
      scopes_.push_back(std::move(name));
    } else if (w == "$upscope") {
      if (!scopes_.empty()) scopes_.pop_back();
      SkipToEnd("$upscope");
    } else if (w[0] == '$' && w != "$end") {
      SkipToEnd(std::string(w));  // $date, $version and the like
    }
    // Words between sections are no declaration; some writers put a line
    // of their own there (sigrok-cli 0.7: "META samplerate: 1000000").
  }
}

// The wires as the map finds them among the declarations, each given to the
// variable of its identifier.
void VcdReader::Reader::ResolveWires() {
  WireMap map;
  const std::string refusal = MapWires(declarations_, names_, &map);
  if (!refusal.empty()) throw Malformed{refusal, false, true};
  for (int i = 0; i < kWires; ++i) {
    const WireMap::Carrier& c = map.carrier[static_cast<std::size_t>(i)];
    if (c.declaration == nullptr) continue;
    levels_.Carry(Lookup(c.declaration->id), c.place, i);
  }
  levels_.Ready();
  header_.found = map.found;
  header_.wires = map.wires;
  header_.rs_is_dq = map.rs_is_dq;
}

// Up to 19 digits, as nearly every time is, need no overflow check.
static inline bool ShortDecimal(std::string_view digits, std::uint64_t* out) {
  if (digits.empty() || digits.size() > 19) return false;
  std::uint64_t t = 0;
  for (const char c : digits) {
    const unsigned d = static_cast<unsigned char>(c) - static_cast<unsigned>('0');
    if (d > 9) return false;
    t = t * 10 + d;
  }
  *out = t;
  return true;
}

inline void VcdReader::Reader::Time(std::string_view w) {
  std::uint64_t t = 0;
  if (!ShortDecimal(w.substr(1), &t)) {
    const auto [p, ec] = std::from_chars(w.data() + 1, w.data() + w.size(), t);
    // Times are kept in the file's unit, as the models count them: at most
    // 2^64 of it (213 days in picoseconds, 5.1 hours in femtoseconds).
    if (ec == std::errc::result_out_of_range && p == w.data() + w.size()) {
      Refuse("time ", w, " is beyond 2^64 units of the timescale");
    }
    if (ec != std::errc() || p != w.data() + w.size()) Refuse("time '", w, "' is no number");
  }
  if (levels_.time_seen() && t < levels_.time()) {
    Refuse(("time goes back from #" + std::to_string(levels_.time()) + " to ").c_str(), w, "");
  }
  levels_.Time(t);
}

inline void VcdReader::Reader::Scalar(char value, std::string_view id) {
  const int index = Lookup(id);
  if (index == kUnknown) Refuse("unknown identifier '", id, "'");
  levels_.Scalar(value, index);
}

void VcdReader::Reader::Vector(std::string_view value, std::string_view id) {
  const int index = Lookup(id);
  if (index == kUnknown) Refuse("unknown identifier '", id, "'");
  levels_.Vector(value, index);
}

// How many line ends there are from p to end: SSE2 counts sixteen bytes at
// a time (every x86-64 has it), the rest one by one.
static std::uint64_t LineEnds(const char* p, const char* end) {
  std::uint64_t n = 0;
#ifdef __SSE2__
  const __m128i nl = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    // Up to 255 blocks in byte counters (each match subtracts -1), then summed.
    __m128i counts = _mm_setzero_si128();
    for (int i = 0; i < 255 && end - p >= 16; ++i, p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v, nl));
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    n += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; p < end; ++p) n += *p == '\n';
  return n;
}

// How many of the eight characters in x (the first in the lowest byte)
// are decimal digits before the first that is not.
static inline int LeadingDigits(std::uint64_t x) {
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull;
  constexpr std::uint64_t kZeros = 0x3030303030303030ull;
  // A digit is 0x3N with N + 6 below 16; a carry out of a byte that is no
  // digit only spoils the bytes after it.
  const std::uint64_t bad =
      ((x & kHigh) ^ kZeros) | (((x + 0x0606060606060606ull) & kHigh) ^ kZeros);
  return bad == 0 ? 8 : std::countr_zero(bad) / 8;
}

// The value of the first n (1-8) characters of x, all digits.
static inline std::uint64_t DigitsValue(std::uint64_t x, int n) {
  x -= 0x3030303030303030ull;
  x <<= 8 * (8 - n);  // leading zeros in place of the characters after them
  x = x * 10 + (x >> 8);
  return ((x & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
          ((x >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
         32;
}

// The digits at *q, eight at a time, when sixteen bytes can be read there
// and the number has fewer than sixteen digits: *q moves past them. False
// when the caller is to read them one by one.
static inline bool EightDigitsAtOnce(const char** q, const char* end, std::uint64_t* t) {
  if constexpr (std::endian::native != std::endian::little) return false;
  if (end - *q < 16) return false;
  std::uint64_t a, b;
  std::memcpy(&a, *q, 8);
  std::memcpy(&b, *q + 8, 8);
  const int n = LeadingDigits(a);
  if (n < 8) {
    *t = n == 0 ? 0 : DigitsValue(a, n);
    *q += n;
    return true;
  }
  const int m = LeadingDigits(b);
  if (m == 8) return false;
  static constexpr std::uint64_t kPow10[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  *t = DigitsValue(a, 8) * kPow10[m] + (m == 0 ? 0 : DigitsValue(b, m));
  *q += 8 + m;
  return true;
}

// The common words of a body, time stamps of up to 19 digits and scalar
// changes of a declared identifier, parsed in one pass over the buffer; it
// stops at the first other word (or one that would be refused), which the
// word-by-word path then reads with its checks and messages.
inline void VcdReader::Reader::Changes() {
  using vcd_detail::IsSpace;
  const VcdTokens::Whole whole = tokens_.WholeWords();
  const char* p = whole.begin;
  const char* const limit = whole.limit;
  const char* parsed = nullptr;  // where the last word parsed here ends
  // Lines are counted once at the end, over what was read: the loop keeps
  // only where it is.
  while (p < limit) {
    const char c = *p;
    if (IsSpace(c)) {
      ++p;
      continue;
    }
    // Every word that starts before limit ends at or before it (at white
    // space): the byte after a word may be read.
    const char* q = p + 1;
    const unsigned binary = static_cast<unsigned char>(c) - static_cast<unsigned>('0');
    const std::uint64_t scalar = binary <= 1 ? levels_.OneCharEntry(binary, p[1]) : 0;
    if (scalar != 0 && IsSpace(p[2])) {
      // 0 or 1 to an identifier of one character, as most writers give the
      // first 94 signals (p[1] is none of the white space: no identifier is).
      levels_.OneCharScalar(scalar, c, p[1]);
      q = p + 2;
    } else if (c == '#') {
      std::uint64_t t = 0;
      if (!EightDigitsAtOnce(&q, whole.end, &t)) {
        // limit is white space: no digit runs past it.
        for (unsigned d; (d = static_cast<unsigned char>(*q) - static_cast<unsigned>('0')) <= 9;
             ++q) {
          t = t * 10 + d;
        }
      }
      const std::size_t digits = static_cast<std::size_t>(q - p - 1);
      // (The time is 0 before the first time stamp.)
      if (digits == 0 || digits > 19 || !IsSpace(*q) || t < levels_.time()) break;
      levels_.Time(t);
    } else {
      // Any other value, or an identifier of several characters.
      if (kLevelOf.level[static_cast<unsigned char>(c)] == kNoValue) break;
      while (!IsSpace(*q)) ++q;
      if (q == p + 1) break;
      const int index = Lookup(std::string_view(p + 1, static_cast<std::size_t>(q - p - 1)));
      if (index == kUnknown) break;
      levels_.Scalar(c, index);
    }
    // Each word above ends at white space, which is stepped over with it
    // (lines are counted at the end): where the next word starts does not
    // wait for a load.
    parsed = q;
    p = q + 1;
  }
  const std::uint64_t word_line =
      parsed == nullptr ? tokens_.line() : whole.line + LineEnds(whole.begin, parsed);
  const std::uint64_t lines =
      parsed == nullptr ? whole.line + LineEnds(whole.begin, p) : word_line + LineEnds(parsed, p);
  tokens_.SkipTo(p, lines, word_line);
}

void VcdReader::Reader::Body() {
  in_body_ = true;
  std::string_view w;
  for (;;) {
    Changes();
    if (!NextWord(&w)) break;
    Dispatch(w);
  }
  if (!open_section_.empty()) Cut(open_section_ + " (no $end to " + open_section_ + ")");
  levels_.End(true);
}

void VcdReader::Reader::Dispatch(std::string_view w) {
  {
    const char c = w[0];
    if (c == '#') {
      Time(w);
    } else if (kLevelOf.level[static_cast<unsigned char>(c)] != kNoValue) {
      if (w.size() < 2) Refuse("value change '", w, "' has no identifier");
      Scalar(c, w.substr(1));
    } else if (c == 'b' || c == 'B') {
      // The value is kept while the identifier is read: reading may move
      // the buffer it was in.
      vector_value_.assign(w.substr(1));
      for (const char d : vector_value_) {
        if (kLevelOf.level[static_cast<unsigned char>(d)] == kNoValue) {
          Refuse("vector value 'b", w.substr(1),
                 "' has a digit other than 0 1 x z (or U X 0 1 Z W L H -)");
        }
      }
      Vector(vector_value_, Word("a vector value change"));
    } else if (c == 'r' || c == 'R' || c == 's' || c == 'S') {
      // Reals and strings: no wire of the board is one.
      const std::string_view id =
          Word(c == 'r' || c == 'R' ? "a real value change" : "a string value change");
      if (Lookup(id) == kUnknown) Refuse("unknown identifier '", id, "'");
    } else if (w == "$comment") {
      SkipToEnd("$comment");
    } else if (w == "$dumpvars" || w == "$dumpoff" || w == "$dumpon" || w == "$dumpall") {
      // The values inside are changes like any other; $dumpoff's x leave
      // the wires where they were. A section never closed is a cut file.
      open_section_ = std::string(w);
    } else if (w == "$end") {
      open_section_.clear();
    } else {
      Refuse("'", w, "' is no value change, time or section");
    }
  }
}

void VcdReader::Reader::ReadHeader() {
  Header();
  if (header_.tick_fs == 0) header_.tick_fs = sim::kFsPerNs;  // VCD's default
  ResolveWires();
  double rate_hz = 0;
  if (!time_base_.exact) {
    rate_hz = time_base_.sample_rate_hz > 0 ? time_base_.sample_rate_hz : stated_rate_hz_;
  }
  header_.resolution = SamplePeriodInUnits(rate_hz, header_.tick_fs);
}

void VcdReader::Reader::ReadBody(VcdSink* sink) {
  levels_.Start(sink);
  Body();
}

namespace {

template <typename Step>
bool Catching(const VcdTokens& tokens, VcdProblem* problem, Step step) {
  try {
    step();
    return true;
  } catch (const Malformed& m) {
    problem->unreadable = !tokens.error().empty();
    problem->cut = m.cut;
    problem->names = m.names;
    problem->line = tokens.line();
    problem->what = m.what;
    return false;
  }
}

}  // namespace

VcdReader::VcdReader(VcdTokens& tokens, const SignalNames& names, const TimeBase& time_base)
    : reader_(std::make_unique<Reader>(tokens, names, time_base)) {}

VcdReader::~VcdReader() = default;

bool VcdReader::ReadHeader(VcdProblem* problem) {
  return Catching(reader_->tokens(), problem, [&] { reader_->ReadHeader(); });
}

const VcdHeader& VcdReader::header() const {
  return reader_->header();
}

bool VcdReader::ReadBody(VcdSink& sink, VcdProblem* problem) {
  return Catching(reader_->tokens(), problem, [&] { reader_->ReadBody(&sink); });
}

}  // namespace lptcheck
