// SPDX-License-Identifier: MIT
#include "tests/support/json_value.h"

#include <limits>
#include <utility>

namespace testsupport {
namespace {

// Turns JSON text into a Json tree by recursive descent, in one pass over one shared position. All
// reads a single value and then insists that only blanks remain. Value looks at the next character
// and hands over to the reader for that form, and arrays and objects call Value again for what
// they hold. Each reader starts on the first character of its form and leaves the position just
// past it. A false return passes straight up, and Parse then drops the partly filled tree.
class Parser {
 public:
  explicit Parser(const std::string& s) : s_(s) {}

  // The whole text as one value.
  bool All(Json* v) {
    if (!Value(v)) return false;
    Blank();
    return i_ == s_.size();
  }

 private:
  void Blank() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r'))
      ++i_;
  }
  // Blanks are skipped even when c is not found, so a failed call can still move the position.
  bool Eat(char c) {
    Blank();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool Word(const char* w) {
    const std::string word(w);
    // A text that ends early compares unequal, so "tru" fails here without a bounds check; the
    // position moves only on a full match.
    if (s_.compare(i_, word.size(), word) != 0) return false;
    i_ += word.size();
    return true;
  }
  // Expects a freshly made Json: null sets nothing and false leaves boolean alone, both relying on
  // the defaults.
  bool Value(Json* v) {
    Blank();
    if (i_ >= s_.size()) return false;
    const char c = s_[i_];
    if (c == '{') return Object(v);
    if (c == '[') return Array(v);
    if (c == '"') {
      v->kind = Json::Kind::kString;
      return String(&v->text);
    }
    if (Word("true")) {
      v->kind = Json::Kind::kBool;
      v->boolean = true;
      return true;
    }
    if (Word("false")) {
      v->kind = Json::Kind::kBool;
      return true;
    }
    if (Word("null")) return true;
    return Number(v);
  }
  bool Digits() {
    const std::size_t start = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    return i_ > start;
  }
  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  bool Number(Json* v) {
    const std::size_t start = i_;
    bool negative = false;
    if (s_[i_] == '-') {
      negative = true;
      ++i_;
    }
    if (i_ >= s_.size() || s_[i_] < '0' || s_[i_] > '9') return false;
    // Refuses a leading zero: "012" fails, while "0" and "0.5" pass.
    if (s_[i_] == '0' && i_ + 1 < s_.size() && s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9') return false;
    // An integer beyond long long's range keeps its exact numeral; its
    // value saturates.
    long long n = 0;
    bool wide = false;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
      const int d = s_[i_++] - '0';
      // Once wide is set, the || stops before the arithmetic, so later digits are consumed but n
      // stays at the maximum.
      if (wide || __builtin_mul_overflow(n, 10, &n) || __builtin_add_overflow(n, d, &n)) {
        wide = true;
        n = std::numeric_limits<long long>::max();
      }
    }
    v->kind = Json::Kind::kNumber;
    // The minimum has no positive counterpart: "-9223372036854775808" overflows on its last digit,
    // goes wide and still comes out exact.
    v->number = negative ? (wide ? std::numeric_limits<long long>::min() : -n) : n;
    if (i_ < s_.size() && s_[i_] == '.') {
      ++i_;
      if (!Digits()) return false;
      // The whole part stays in number: "-10.5" ends with number -10, integer false and the full
      // text in numeral.
      v->integer = false;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (!Digits()) return false;
      v->integer = false;
    }
    v->numeral = s_.substr(start, i_ - start);
    return true;
  }
  bool String(std::u32string* out) {
    ++i_;  // opening quote
    while (i_ < s_.size()) {
      const unsigned char c = static_cast<unsigned char>(s_[i_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;  // raw control characters are not allowed
      if (c == '\\') {
        if (i_ >= s_.size()) return false;
        const char e = s_[i_++];
        switch (e) {
          case '"':
            out->push_back('"');
            break;
          case '\\':
            out->push_back('\\');
            break;
          case '/':
            out->push_back('/');
            break;
          case 'b':
            out->push_back('\b');
            break;
          case 'f':
            out->push_back('\f');
            break;
          case 'n':
            out->push_back('\n');
            break;
          case 'r':
            out->push_back('\r');
            break;
          case 't':
            out->push_back('\t');
            break;
          case 'u': {
            if (i_ + 4 > s_.size()) return false;
            char32_t cp = 0;
            for (int k = 0; k < 4; ++k) {
              const char h = s_[i_++];
              // Each hex digit shifts in four bits: the digits 00e9 give 0, 0, 0xE, 0xE9.
              cp <<= 4;
              if (h >= '0' && h <= '9')
                cp |= static_cast<char32_t>(h - '0');
              else if (h >= 'a' && h <= 'f')
                cp |= static_cast<char32_t>(h - 'a' + 10);
              else if (h >= 'A' && h <= 'F')
                cp |= static_cast<char32_t>(h - 'A' + 10);
              else
                return false;
            }
            out->push_back(cp);
            break;
          }
          default:
            return false;
        }
      } else if (c < 0x80) {
        out->push_back(c);
      } else {
        // UTF-8 sequence of two or three bytes.
        const int more = (c >= 0xE0) ? 2 : 1;
        // Strips the length marker from the lead byte; each following byte then adds six bits. The
        // bytes C3 A9 give 3, then 0xE9.
        char32_t cp = c & (more == 2 ? 0x0F : 0x1F);
        for (int k = 0; k < more; ++k) {
          if (i_ >= s_.size()) return false;
          cp = (cp << 6) | (static_cast<unsigned char>(s_[i_++]) & 0x3F);
        }
        out->push_back(cp);
      }
    }
    return false;
  }
  bool Array(Json* v) {
    ++i_;
    v->kind = Json::Kind::kArray;
    if (Eat(']')) return true;
    do {
      Json item;
      // A comma must be followed by a value: in "[1,]" the bracket falls through to Number, which
      // refuses it.
      if (!Value(&item)) return false;
      v->items.push_back(std::move(item));
    } while (Eat(','));
    return Eat(']');
  }
  bool Object(Json* v) {
    ++i_;
    v->kind = Json::Kind::kObject;
    if (Eat('}')) return true;
    do {
      Blank();
      // String steps over its first character without looking, so the quote has to be checked
      // before the call.
      if (i_ >= s_.size() || s_[i_] != '"') return false;
      std::u32string key32;
      if (!String(&key32)) return false;
      std::string key(key32.begin(), key32.end());
      if (!Eat(':')) return false;
      Json item;
      if (!Value(&item)) return false;
      // emplace would silently keep the first value, so a repeated key has to be caught before it.
      if (v->fields.count(key)) return false;  // duplicate key
      v->fields.emplace(key, std::move(item));
    } while (Eat(','));
    return Eat('}');
  }

  const std::string& s_;
  std::size_t i_ = 0;
};

}  // namespace

std::optional<Json> JsonReader::Parse(const std::string& s) {
  Parser p(s);
  Json v;
  if (!p.All(&v)) return std::nullopt;
  return v;
}

}  // namespace testsupport
