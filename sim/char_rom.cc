// SPDX-License-Identifier: MIT
#include "sim/char_rom.h"

namespace sim {
namespace {

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

// 0xE0-0xFF. The letters with descenders (g, j, p, q, y) are shown plain;
// 0xE9 (superscript -1), 0xF8 (x bar) and 0xFA-0xFC (the kanji for
// thousand, ten thousand and yen, two cells wide) have no one-cell form.
constexpr char32_t kGreekAndSymbols[32] = {
    U'\u03B1', U'\u00E4', U'\u03B2', U'\u03B5', U'\u03BC', U'\u03C3', U'\u03C1', U'g',
    U'\u221A', U'?',      U'j',      U'\u02E3', U'\u00A2', U'\u00A3', U'\u00F1', U'\u00F6',
    U'p',      U'q',      U'\u03B8', U'\u221E', U'\u03A9', U'\u00FC', U'\u03A3', U'\u03C0',
    U'?',      U'y',      U'?',      U'?',      U'?',      U'\u00F7', U' ',      U'\u2588',
};

}  // namespace

std::string CharRomA00(std::uint8_t code) {
  if (code < 0x10) return kCgramPlaceholder;
  if (code < 0x20) return " ";
  if (code == 0x5C) return Utf8(U'\u00A5');
  if (code == 0x7E) return Utf8(U'\u2192');
  if (code == 0x7F) return Utf8(U'\u2190');
  if (code < 0x80) return std::string(1, static_cast<char>(code));
  if (code <= 0xA0) return " ";
  if (code == 0xDF) return Utf8(U'\u00B0');
  // JIS X 0201's katakana half, which the ROM follows, is Unicode's
  // half-width forms U+FF61-U+FF9F in the same order.
  if (code < 0xE0) return Utf8(static_cast<char32_t>(0xFF61 + (code - 0xA1)));
  return Utf8(kGreekAndSymbols[code - 0xE0]);
}

}  // namespace sim
