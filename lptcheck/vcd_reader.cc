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

#include "lptcheck/capture_kinds.h"
#include "lptcheck/wire_map.h"

namespace lptcheck {
namespace {

using sim::Ticks;

// The level a value character gives a wire: 0 or 1, kKeep for a value that
// leaves it where it was (Verilog's x and z, std_logic's U X Z W -), and
// kNoValue for a character that is no value at all.
constexpr int kKeep = -1;
constexpr int kNoValue = -2;
struct LevelTable {
  int level[256];
  constexpr LevelTable() : level{} {
    for (int& l : level) l = kNoValue;
    for (unsigned char c : {'0', 'L'}) level[c] = 0;
    for (unsigned char c : {'1', 'H'}) level[c] = 1;
    for (unsigned char c : {'x', 'X', 'z', 'Z', 'U', 'W', '-'}) level[c] = kKeep;
  }
};
constexpr LevelTable kLevelOf;

// One bit of a variable that carries a wire: its place in a value as
// written (0: the last character) and the wire.
struct Carried {
  int place = 0;
  int wire = 0;
};

// What an identifier stands for: the wires some of its bits carry (none
// for a signal the board does not have). Kept in place: a change is looked
// up on every line.
struct Variable {
  std::array<Carried, kWires> bits;
  int count = 0;
  // The same as masks of wires: all it carries, and those in its last bit
  // (a scalar 1 sets those and clears the others).
  std::uint16_t wires = 0;
  std::uint16_t last_bit = 0;
  void Add(const Carried& c) {
    if (count >= kWires) return;
    bits[static_cast<std::size_t>(count++)] = c;
    const auto bit = static_cast<std::uint16_t>(1u << c.wire);
    wires |= bit;
    if (c.place == 0) last_bit |= bit;
  }
};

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

// Identifiers of more than one character, looked up without a copy.
struct IdHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
};

bool ParseInt(std::string_view s, int* out) {
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

class VcdReader::Reader {
 public:
  Reader(VcdTokens& tokens, const SignalNames& names, const TimeBase& time_base)
      : tokens_(tokens), names_(names), time_base_(time_base) {
    one_char_.fill(kUnknown);
  }

  void ReadHeader();
  void ReadBody(VcdSink* sink);
  const VcdHeader& header() const { return header_; }
  const VcdTokens& tokens() const { return tokens_; }

 private:
  static constexpr int kUnknown = -1;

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
  void NewTime(std::uint64_t t);
  void ScalarOf(char value, int index);
  void Scalar(char value, std::string_view id);
  void Vector(std::string_view value, std::string_view id);
  int Lookup(std::string_view id) const;
  int Index(const std::string& id);
  void Apply(int wire, char c);
  // The levels at the current time to the sink, unless they are what it
  // has already.
  [[gnu::always_inline]] void Flush() {
    const std::uint32_t word = levels_ | static_cast<std::uint32_t>(known_) << 16;
    if (word != given_) {
      sink_->OnLevels(levels_, known_, time_);
      started_ = true;
      given_ = word;
    }
    changed_ = 0;
  }

  VcdTokens& tokens_;
  const SignalNames& names_;
  const TimeBase time_base_;
  VcdSink* sink_ = nullptr;

  VcdHeader header_;
  std::vector<std::string> scopes_;
  std::vector<Declaration> declarations_;
  std::vector<Variable> vars_;
  std::array<int, 128> one_char_;  // identifiers of one character: index into vars_
  // A scalar 0 or 1 to an identifier of one character, by value and
  // identifier: kDeclared and the wires its variable carries (bits 0-15),
  // with those the value sets high (bits 16-31); 0 for no variable.
  static constexpr std::uint64_t kDeclared = 1ull << 32;
  std::array<std::array<std::uint64_t, 256>, 2> scalar_{};
  std::unordered_map<std::string, int, IdHash, std::equal_to<>> longer_;
  double stated_period_fs_ = 0;  // from an analyser's comment
  std::string vector_value_;     // a vector's value while its identifier is read
  std::string open_section_;     // $dumpvars and the like until their $end

  bool in_body_ = false;
  bool started_ = false;  // a level word has been handed over
  std::uint64_t time_ = 0;
  bool time_seen_ = false;
  std::uint16_t levels_ = 0;
  std::uint16_t known_ = 0;
  // The last level word handed over, with which wires were known (bits
  // 16-31); none before the first (no level word has bit 15 set).
  std::uint32_t given_ = 0xFFFFFFFF;
  static_assert(kWires < 16);
  std::uint16_t changed_ = 0;  // wires changed at the current time
};

inline bool VcdReader::Reader::NextWord(std::string_view* w) {
  if (tokens_.Next(w)) {
    // In the body a last word with nothing after it may be cut ("#12" of
    // "#1234", "1a" of "1ab"); only $end is whole whatever followed. (In
    // the header a cut word is always followed by a missing $end.)
    if (in_body_ && tokens_.last_word_at_end() && *w != "$end") {
      if ((*w)[0] == '#') {
        Flush();  // the changes before a time stamp are whole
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
  sink_->OnEnd(time_);
  const std::string at = time_seen_ ? "at #" + std::to_string(time_) : "before its first time";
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
        stated_period_fs_ = 1e15 / (rate * scale);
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
  Index(d.id);
  declarations_.push_back(std::move(d));
}

inline int VcdReader::Reader::Lookup(std::string_view id) const {
  if (id.size() == 1 && static_cast<unsigned char>(id[0]) < 128) {
    return one_char_[static_cast<unsigned char>(id[0])];
  }
  const auto it = longer_.find(id);
  return it == longer_.end() ? kUnknown : it->second;
}

// The variable of an identifier, made on its first declaration; the same
// identifier in several scopes is one signal.
int VcdReader::Reader::Index(const std::string& id) {
  const int existing = Lookup(id);
  if (existing != kUnknown) return existing;
  vars_.emplace_back();
  const int index = static_cast<int>(vars_.size() - 1);
  if (id.size() == 1 && static_cast<unsigned char>(id[0]) < 128) {
    one_char_[static_cast<unsigned char>(id[0])] = index;
  } else {
    longer_.emplace(id, index);
  }
  return index;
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
    vars_[static_cast<std::size_t>(Lookup(c.declaration->id))].Add({c.place, i});
  }
  for (int id = 0; id < 128; ++id) {
    if (one_char_[static_cast<std::size_t>(id)] == kUnknown) continue;
    const Variable& v = vars_[static_cast<std::size_t>(one_char_[static_cast<std::size_t>(id)])];
    scalar_[0][static_cast<std::size_t>(id)] = kDeclared | v.wires;
    scalar_[1][static_cast<std::size_t>(id)] =
        kDeclared | v.wires | static_cast<std::uint64_t>(v.last_bit) << 16;
  }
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
  if (time_seen_ && t < time_) {
    Refuse(("time goes back from #" + std::to_string(time_) + " to ").c_str(), w, "");
  }
  NewTime(t);
}

// A time stamp that is a number in range and not before the last one.
inline void VcdReader::Reader::NewTime(std::uint64_t t) {
  if (!time_seen_ || t != time_) {
    if (time_seen_ || started_) Flush();
    time_ = t;
    time_seen_ = true;
  }
}

inline void VcdReader::Reader::Apply(int wire, char c) {
  // 0 and L low, 1 and H high; x, z, U, W and -: the wire keeps its level.
  const int level_of = kLevelOf.level[static_cast<unsigned char>(c)];
  if (level_of < 0) return;
  const std::uint16_t bit = static_cast<std::uint16_t>(1u << wire);
  const bool level = level_of == 1;
  if ((known_ & bit) && ((levels_ & bit) != 0) == level) return;
  // A second change of a wire at one time: the first state was there, if
  // only for no time at all.
  if (changed_ & bit) Flush();
  levels_ = static_cast<std::uint16_t>(level ? levels_ | bit : levels_ & ~bit);
  known_ |= bit;
  changed_ |= bit;
}

inline void VcdReader::Reader::Scalar(char value, std::string_view id) {
  const int index = Lookup(id);
  if (index == kUnknown) Refuse("unknown identifier '", id, "'");
  ScalarOf(value, index);
}

// A scalar value to the variable `index`.
inline void VcdReader::Reader::ScalarOf(char value, int index) {
  // A scalar value to a vector: the value in bit 0, zeros above (x or z
  // all through).
  const char above = kLevelOf.level[static_cast<unsigned char>(value)] >= 0 ? '0' : value;
  const Variable& v = vars_[static_cast<std::size_t>(index)];
  for (int i = 0; i < v.count; ++i) {
    const Carried& c = v.bits[static_cast<std::size_t>(i)];
    Apply(c.wire, c.place == 0 ? value : above);
  }
}

void VcdReader::Reader::Vector(std::string_view value, std::string_view id) {
  const int index = Lookup(id);
  if (index == kUnknown) Refuse("unknown identifier '", id, "'");
  // Bits are written most significant first; missing leading bits are 0,
  // or x or z when the first one written is.
  const std::size_t n = value.size();
  const char fill =
      n > 0 && kLevelOf.level[static_cast<unsigned char>(value[0])] < 0 ? value[0] : '0';
  const Variable& v = vars_[static_cast<std::size_t>(index)];
  for (int i = 0; i < v.count; ++i) {
    const Carried& c = v.bits[static_cast<std::size_t>(i)];
    const std::size_t k = static_cast<std::size_t>(c.place);
    Apply(c.wire, k < n ? value[n - 1 - k] : fill);
  }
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
  std::uint64_t lines = whole.line;
  std::uint64_t word_line = tokens_.line();
  while (p < limit) {
    const char c = *p;
    if (IsSpace(c)) {
      lines += c == '\n';
      ++p;
      continue;
    }
    // Every word that starts before limit ends at or before it (at white
    // space): the byte after a word may be read.
    const char* q = p + 1;
    const unsigned binary = static_cast<unsigned char>(c) - static_cast<unsigned>('0');
    const std::uint64_t scalar =
        binary <= 1 ? scalar_[binary][static_cast<unsigned char>(p[1])] : 0;
    if (scalar != 0 && IsSpace(p[2])) {
      // 0 or 1 to an identifier of one character, as most writers give the
      // first 94 signals (p[1] is none of the white space: no identifier is).
      const auto wires = static_cast<std::uint16_t>(scalar);
      const auto want = static_cast<std::uint16_t>(scalar >> 16);
      // The wires this change moves: unknown ones, or at another level.
      const std::uint16_t levels = levels_, known = known_, changed = changed_;
      const auto moved = static_cast<std::uint16_t>((~known | (levels ^ want)) & wires);
      if ((moved & changed) != 0) {
        ScalarOf(c, one_char_[static_cast<unsigned char>(p[1])]);  // a second change at this time
      } else {
        levels_ = static_cast<std::uint16_t>((levels & ~moved) | (want & moved));
        known_ = known | moved;
        changed_ = changed | moved;
      }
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
      // (time_ is 0 before the first time stamp.)
      if (digits == 0 || digits > 19 || !IsSpace(*q) || t < time_) break;
      NewTime(t);
    } else {
      // Any other value, or an identifier of several characters.
      if (kLevelOf.level[static_cast<unsigned char>(c)] == kNoValue) break;
      while (!IsSpace(*q)) ++q;
      if (q == p + 1) break;
      const int index = Lookup(std::string_view(p + 1, static_cast<std::size_t>(q - p - 1)));
      if (index == kUnknown) break;
      ScalarOf(c, index);
    }
    word_line = lines;
    // One line end after the word, as most writers put it.
    if (*q == '\n') {
      ++lines;
      ++q;
    }
    p = q;
  }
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
  Flush();
  sink_->OnEnd(time_);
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
  double period_fs = 0;
  if (!time_base_.exact) {
    period_fs =
        time_base_.sample_rate_hz > 0 ? 1e15 / time_base_.sample_rate_hz : stated_period_fs_;
  }
  // The sample period in whole units, at least one (a time stamp is no
  // finer than its unit); a rate given to more digits than a double holds
  // is not taken for a period one unit longer.
  const double period = period_fs / static_cast<double>(header_.tick_fs);
  header_.resolution = period <= 0 || !(period < 1.8e19)
                           ? 0
                           : std::max<Ticks>(1, static_cast<Ticks>(period + 0.999));
}

void VcdReader::Reader::ReadBody(VcdSink* sink) {
  sink_ = sink;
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
