// SPDX-License-Identifier: MIT
#include "lptcheck/vcd_reader.h"

#include <array>
#include <charconv>
#include <limits>
#include <unordered_map>
#include <vector>

namespace lptcheck {
namespace {

using sim::Picoseconds;

// What an identifier stands for: a one-bit wire, a vector feeding some of
// D0-D7, or something the board does not have.
struct Variable {
  int width = 1;
  int wire = -1;       // one-bit: the wire; -1 for none
  int bus_first = -1;  // vector: the wire of its least significant bit; -1 for none
};

struct Malformed {
  std::string what;
};

// Identifiers of more than one character, looked up without a copy.
struct IdHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
};

class Reader {
 public:
  Reader(VcdTokens& tokens, const SignalNames& names, VcdSink& sink)
      : tokens_(tokens), names_(names), sink_(sink) {
    one_char_.fill(kUnknown);
  }

  void Run();

 private:
  static constexpr int kUnknown = -1;

  std::string_view Word(const char* missing);
  bool NextWord(std::string_view* w);
  void SkipToEnd(std::string_view section);
  void Header();
  void Timescale();
  void Var();
  void Comment();
  void CheckSignals();
  void Body();
  void Time(std::string_view w);
  void Scalar(char value, std::string_view id);
  void Vector(std::string_view value, std::string_view id);
  int Lookup(std::string_view id);
  void SetWire(int wire, bool level);
  void Flush();

  VcdTokens& tokens_;
  const SignalNames& names_;
  VcdSink& sink_;

  VcdHeader header_;
  std::vector<Variable> vars_;
  std::array<int, 128> one_char_;  // identifiers of one character: index into vars_
  std::unordered_map<std::string, int, IdHash, std::equal_to<>> longer_;
  std::array<bool, kWires> found_{};
  Picoseconds sample_period_ = 0;

  bool started_ = false;  // a level word has been handed over
  std::uint64_t time_ = 0;
  bool time_seen_ = false;
  std::uint16_t levels_ = 0;
  std::uint16_t given_ = 0;    // the last level word handed over
  std::uint16_t changed_ = 0;  // wires changed at the current time
};

bool Reader::NextWord(std::string_view* w) {
  if (tokens_.Next(w)) return true;
  if (!tokens_.error().empty()) throw Malformed{tokens_.error()};
  return false;
}

std::string_view Reader::Word(const char* missing) {
  std::string_view w;
  if (!NextWord(&w)) throw Malformed{std::string("truncated: ") + missing};
  return w;
}

void Reader::SkipToEnd(std::string_view section) {
  std::string_view w;
  do {
    w = Word(("no $end to " + std::string(section)).c_str());
  } while (w != "$end");
}

void Reader::Timescale() {
  std::string text;
  for (std::string_view w = Word("no $end to $timescale"); w != "$end";
       w = Word("no $end to $timescale")) {
    text += w;
  }
  std::uint64_t n = 0;
  const char* p = text.data();
  const char* end = text.data() + text.size();
  auto [q, ec] = std::from_chars(p, end, n);
  const std::string_view unit(q, static_cast<std::size_t>(end - q));
  Picoseconds per = 0;
  if (unit == "s") per = 1000000000000ull;
  if (unit == "ms") per = 1000000000ull;
  if (unit == "us") per = 1000000ull;
  if (unit == "ns") per = 1000ull;
  if (unit == "ps") per = 1;
  if (ec != std::errc() || (n != 1 && n != 10 && n != 100) || per == 0) {
    throw Malformed{"timescale '" + text + "' is not 1, 10 or 100 of s, ms, us, ns or ps"};
  }
  header_.timescale = n * per;
}

// Analysers say their sample rate in a comment: sigrok writes
// "Acquisition with 12/16 channels at 24 MHz".
void Reader::Comment() {
  std::string_view last, before;
  for (std::string_view w = Word("no $end to $comment"); w != "$end";
       w = Word("no $end to $comment")) {
    double scale = 0;
    if (w == "Hz") scale = 1;
    if (w == "kHz") scale = 1e3;
    if (w == "MHz") scale = 1e6;
    if (w == "GHz") scale = 1e9;
    if (scale > 0 && before == "at") {
      double rate = 0;
      const auto [p, ec] = std::from_chars(last.data(), last.data() + last.size(), rate);
      if (ec == std::errc() && p == last.data() + last.size() && rate > 0) {
        const double period = 1e12 / (rate * scale);
        if (period < 1e18) sample_period_ = static_cast<Picoseconds>(period + 0.999);
      }
    }
    before = last;
    last = w;
  }
}

void Reader::Var() {
  Word("a $var without its type");
  const std::string_view width_word = Word("a $var without its width");
  int width = 0;
  const auto [p, ec] =
      std::from_chars(width_word.data(), width_word.data() + width_word.size(), width);
  if (ec != std::errc() || p != width_word.data() + width_word.size() || width < 1) {
    throw Malformed{"$var width '" + std::string(width_word) + "' is no number"};
  }
  const std::string id(Word("a $var without its identifier"));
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
  int low = 0;
  int bit = -1;
  if (!range.empty()) {
    int a = 0, b = 0;
    const char* r = range.data() + 1;
    const char* end = range.data() + range.size();
    auto [q, e1] = std::from_chars(r, end, a);
    b = a;
    if (e1 == std::errc() && q < end && *q == ':') std::from_chars(q + 1, end, b);
    low = a < b ? a : b;
    if (a == b) bit = a;
  }
  Variable v;
  v.width = width;
  for (int i = 0; i < kWires; ++i) {
    const std::string& want = names_.wire[static_cast<std::size_t>(i)];
    if (want.empty() || width != 1) continue;
    if (want == name && range.empty()) v.wire = i;
    if (!range.empty() && want == name + range) v.wire = i;
  }
  if (v.wire < 0 && name == names_.bus) {
    if (width == 1 && bit >= 0 && bit < 8) v.wire = kFirstDataWire + bit;
    if (width > 1 && low < 8) v.bus_first = kFirstDataWire + low;
  }
  if (v.wire >= 0) found_[static_cast<std::size_t>(v.wire)] = true;
  for (int i = 0; v.bus_first >= 0 && i < width && v.bus_first + i < kWires; ++i) {
    found_[static_cast<std::size_t>(v.bus_first + i)] = true;
  }
  // An identifier declared again (the same signal in two scopes) keeps the
  // meaning the board can use.
  const int existing = Lookup(id);
  if (existing != kUnknown) {
    Variable& old = vars_[static_cast<std::size_t>(existing)];
    if (old.wire < 0 && old.bus_first < 0) old = v;
    return;
  }
  vars_.push_back(v);
  const int index = static_cast<int>(vars_.size() - 1);
  if (id.size() == 1 && static_cast<unsigned char>(id[0]) < 128) {
    one_char_[static_cast<unsigned char>(id[0])] = index;
  } else {
    longer_.emplace(id, index);
  }
}

int Reader::Lookup(std::string_view id) {
  if (id.size() == 1 && static_cast<unsigned char>(id[0]) < 128) {
    return one_char_[static_cast<unsigned char>(id[0])];
  }
  const auto it = longer_.find(id);
  return it == longer_.end() ? kUnknown : it->second;
}

void Reader::Header() {
  for (;;) {
    const std::string_view w = Word("no $enddefinitions");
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
    } else if (w[0] == '$' && w != "$end") {
      SkipToEnd(w);  // $date, $version, $scope, $upscope and the like
    }
    // Words between sections are no declaration; some writers put a line
    // of their own there (sigrok-cli 0.7: "META samplerate: 1000000").
  }
}

void Reader::CheckSignals() {
  if (header_.timescale == 0) header_.timescale = 1000;  // VCD's default, 1 ns
  for (int i = 0; i < kWires; ++i) {
    if (found_[static_cast<std::size_t>(i)]) continue;
    const std::string& want = names_.wire[static_cast<std::size_t>(i)];
    throw Malformed{std::string("no signal for ") + kWireNames[static_cast<std::size_t>(i)] +
                    (want.empty() ? std::string() : " (looked for '" + want + "'") +
                    (i >= kFirstDataWire ? " or the bus '" + names_.bus + "'" : std::string()) +
                    (want.empty() ? "" : ")") + "; name it with --map"};
  }
  header_.resolution = std::max(header_.timescale, sample_period_);
  sink_.OnHeader(header_);
}

void Reader::Flush() {
  if (started_ && levels_ == given_) {
    changed_ = 0;
    return;
  }
  const Picoseconds t = time_ * header_.timescale;
  sink_.OnLevels(levels_, t);
  started_ = true;
  given_ = levels_;
  changed_ = 0;
}

void Reader::Time(std::string_view w) {
  std::uint64_t t = 0;
  const auto [p, ec] = std::from_chars(w.data() + 1, w.data() + w.size(), t);
  if (ec != std::errc() || p != w.data() + w.size()) {
    throw Malformed{"time '" + std::string(w) + "' is no number"};
  }
  if (t > std::numeric_limits<Picoseconds>::max() / header_.timescale) {
    throw Malformed{"time " + std::string(w) + " is beyond 213 days"};
  }
  if (time_seen_ && t < time_) {
    throw Malformed{"time goes back from #" + std::to_string(time_) + " to " + std::string(w)};
  }
  if (!time_seen_ || t != time_) {
    if (time_seen_ || started_) Flush();
    time_ = t;
    time_seen_ = true;
  }
}

void Reader::SetWire(int wire, bool level) {
  const std::uint16_t bit = static_cast<std::uint16_t>(1u << wire);
  if (((levels_ & bit) != 0) == level) return;
  // A second change of a wire at one time: the first state was there, if
  // only for no time at all.
  if (changed_ & bit) Flush();
  levels_ = static_cast<std::uint16_t>(level ? levels_ | bit : levels_ & ~bit);
  changed_ |= bit;
}

void Reader::Scalar(char value, std::string_view id) {
  const int index = Lookup(id);
  if (index == kUnknown) throw Malformed{"unknown identifier '" + std::string(id) + "'"};
  const Variable& v = vars_[static_cast<std::size_t>(index)];
  if (value == '0' || value == '1') {
    const bool level = value == '1';
    if (v.wire >= 0) SetWire(v.wire, level);
    if (v.bus_first >= 0) {
      // A scalar value to a vector: the value in bit 0, zeros above.
      for (int i = 0; i < v.width && v.bus_first + i < kWires; ++i) {
        SetWire(v.bus_first + i, i == 0 && level);
      }
    }
  }
}

void Reader::Vector(std::string_view value, std::string_view id) {
  const int index = Lookup(id);
  if (index == kUnknown) throw Malformed{"unknown identifier '" + std::string(id) + "'"};
  const Variable& v = vars_[static_cast<std::size_t>(index)];
  for (char c : value) {
    if (c != '0' && c != '1' && c != 'x' && c != 'X' && c != 'z' && c != 'Z') {
      throw Malformed{"vector value 'b" + std::string(value) + "' has a digit other than 0 1 x z"};
    }
  }
  if (v.bus_first < 0 && v.wire < 0) return;
  // Bits are written most significant first; missing leading bits are 0,
  // or x or z when the first one written is.
  const std::size_t n = value.size();
  const char fill = n > 0 && value[0] != '0' && value[0] != '1' ? value[0] : '0';
  for (int i = 0; i < v.width; ++i) {
    const int wire = v.wire >= 0 ? (i == 0 ? v.wire : -1) : v.bus_first + i;
    if (wire < 0 || wire >= kWires) continue;
    const std::size_t k = static_cast<std::size_t>(i);
    const char c = k < n ? value[n - 1 - k] : fill;
    if (c == '0' || c == '1') SetWire(wire, c == '1');
  }
}

void Reader::Body() {
  std::string_view w;
  while (NextWord(&w)) {
    const char c = w[0];
    if (c == '#') {
      Time(w);
    } else if (c == '0' || c == '1' || c == 'x' || c == 'X' || c == 'z' || c == 'Z') {
      if (w.size() < 2) throw Malformed{"value change '" + std::string(w) + "' has no identifier"};
      Scalar(c, w.substr(1));
    } else if (c == 'b' || c == 'B') {
      Vector(w.substr(1), Word("a vector value without its identifier"));
    } else if (c == 'r' || c == 'R') {
      const std::string_view id = Word("a real value without its identifier");
      if (Lookup(id) == kUnknown) throw Malformed{"unknown identifier '" + std::string(id) + "'"};
    } else if (w == "$comment") {
      SkipToEnd(w);
    } else if (w == "$dumpvars" || w == "$dumpoff" || w == "$dumpon" || w == "$dumpall" ||
               w == "$end") {
      // The values inside are changes like any other; $dumpoff's x leave
      // the wires where they were.
    } else {
      throw Malformed{"'" + std::string(w) + "' is no value change, time or section"};
    }
  }
  Flush();
  sink_.OnEnd(time_ * header_.timescale);
}

void Reader::Run() {
  Header();
  CheckSignals();
  Body();
}

}  // namespace

bool ReadVcd(VcdTokens& tokens, const SignalNames& names, VcdSink& sink, VcdProblem* problem) {
  Reader reader(tokens, names, sink);
  try {
    reader.Run();
    return true;
  } catch (const Malformed& m) {
    problem->unreadable = !tokens.error().empty();
    problem->line = tokens.line();
    problem->what = m.what;
    return false;
  }
}

}  // namespace lptcheck
