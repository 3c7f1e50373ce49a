// SPDX-License-Identifier: MIT
// What the HD44780's character ROM A00 (the Japanese standard font) shows
// for each code, as one terminal cell of UTF-8 text.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

// Shown for the eight CGRAM characters (codes 0x00-0x0F), whose dots the
// program defines.
inline constexpr const char* kCgramPlaceholder = "\u2592";  // medium shade

// UTF-8 for the glyph of `code`: ASCII for 0x20-0x7D except 0x5C (yen sign),
// 0x7E right arrow, 0x7F left arrow, half-width katakana for 0xA1-0xDE, the
// degree sign for 0xDF, Greek letters and symbols for 0xE0-0xFF. Codes with no
// glyph are a blank; glyphs with no single-cell Unicode equivalent are '?'.
std::string CharRomA00(std::uint8_t code);

}  // namespace sim
