// SPDX-License-Identifier: MIT
#include "sim/eeprom_file.h"

#include <cstdio>

namespace sim {
namespace {

// Turns the EEPROM contents into a small text file and back, with no I/O and no state kept between
// calls. Formatting writes the header and three fields, then a checksum over exactly those bytes.
// Parsing first settles whether the bytes belong to this format at all, then takes lines off the
// front in their fixed order, and hands out contents only once the ranges and the checksum have
// passed.
constexpr std::string_view kMagic = "lptdemo-ds1620-eeprom ";
constexpr std::string_view kVersion = "1";
constexpr std::size_t kMaxFileBytes = 256;

// Takes one line (without its '\n') off the front of *rest; false when there
// is no complete line.
bool TakeLine(std::string_view* rest, std::string_view* line) {
  const std::size_t end = rest->find('\n');
  if (end == std::string_view::npos) return false;
  *line = rest->substr(0, end);
  rest->remove_prefix(end + 1);
  return true;
}

// "<key> <decimal integer>" with an optional minus sign, no blanks besides
// the one separator, no leading zeros beyond a single 0.
bool ParseField(std::string_view line, std::string_view key, int lo, int hi, int* value) {
  // The size test comes first so that line[key.size()] is in bounds and something follows the
  // blank: "th " fails here, "th 5" goes on.
  if (line.size() <= key.size() + 1 || line.substr(0, key.size()) != key ||
      line[key.size()] != ' ') {
    return false;
  }
  std::string_view digits = line.substr(key.size() + 1);
  bool negative = false;
  if (!digits.empty() && digits[0] == '-') {
    negative = true;
    digits.remove_prefix(1);
  }
  // At most four digits keep v at 9999 or below, so the sum cannot overflow before the range test.
  if (digits.empty() || digits.size() > 4 || (digits.size() > 1 && digits[0] == '0')) return false;
  int v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (negative) v = -v;
  if (v < lo || v > hi) return false;
  *value = v;
  return true;
}

// The first line differs from "lptdemo-ds1620-eeprom 1" the way damage to
// this program's file would make it: cut short, or at most two bytes of it
// changed; or the line after it is this format's "th" line.
bool LooksLikeDamagedHeader(std::string_view bytes) {
  const std::string_view magic_line = "lptdemo-ds1620-eeprom 1\n";
  if (bytes.empty()) return false;
  // Cut short inside the first line, such as "lptdemo-ds". An empty file would match too, but it
  // was turned away above and ends up foreign.
  if (magic_line.substr(0, bytes.size()) == bytes) return true;
  if (bytes.size() >= magic_line.size()) {
    int changed = 0;
    // Compares position by position, so it counts changed bytes; one byte inserted or lost shifts
    // everything after it.
    for (std::size_t i = 0; i < magic_line.size(); ++i) changed += bytes[i] != magic_line[i];
    if (changed <= 2) return true;
  }
  const std::size_t end = bytes.find('\n');
  return end != std::string_view::npos && bytes.substr(end + 1, 3) == "th ";
}

EepromParseResult Broken(std::string error) {
  EepromParseResult r;
  r.status = EepromParseResult::Status::kBroken;
  r.error = std::move(error);
  return r;
}

}  // namespace

std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // The mask is all ones when the low bit is set and zero otherwise, which folds the polynomial
    // in without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

EepromContents MergeEepromRegisters(const EepromContents& base, const EepromContents& written,
                                    unsigned changed) {
  // With base 50/40/0, written 60/44/3 and changed = 5 (TH and configuration), the result is
  // 60/40/3: TL stays as base has it.
  EepromContents out = base;
  if (changed & kEepromTh) out.th = written.th;
  if (changed & kEepromTl) out.tl = written.tl;
  if (changed & kEepromConfig) out.config_bits = written.config_bits;
  return out;
}

std::string FormatEepromFile(const EepromContents& c) {
  char body[128];
  // The mask keeps config within the 0..3 the parser accepts. TH and TL are printed as given, so a
  // count outside -256..255 would be refused when read back.
  std::snprintf(body, sizeof body, "%.*s%.*s\nth %d\ntl %d\nconfig %d\n",
                static_cast<int>(kMagic.size()), kMagic.data(), static_cast<int>(kVersion.size()),
                kVersion.data(), c.th, c.tl, c.config_bits & 3);
  char tail[32];
  std::snprintf(tail, sizeof tail, "crc32 %08x\n", static_cast<unsigned>(Crc32(body)));
  return std::string(body) + tail;
}

EepromParseResult ParseEepromFile(std::string_view bytes) {
  if (bytes.substr(0, kMagic.size()) != kMagic) {
    EepromParseResult r;
    if (LooksLikeDamagedHeader(bytes)) {
      r.status = EepromParseResult::Status::kUnsure;
      r.error = "damaged first line, cannot tell it from another program's file";
      return r;
    }
    r.status = EepromParseResult::Status::kForeign;
    r.error = "not a DS1620 EEPROM file of this simulator";
    return r;
  }
  // Tested after the magic, so a long file of another program counts as foreign and not as a
  // broken one of ours.
  if (bytes.size() > kMaxFileBytes) return Broken("file too long");
  std::string_view rest = bytes;
  std::string_view line;
  if (!TakeLine(&rest, &line)) return Broken("truncated");
  if (line.substr(kMagic.size()) != kVersion) return Broken("unknown format version");
  EepromContents c;
  int config = 0;
  if (!TakeLine(&rest, &line) || !ParseField(line, "th", -256, 255, &c.th)) {
    return Broken("bad or missing th line");
  }
  if (!TakeLine(&rest, &line) || !ParseField(line, "tl", -256, 255, &c.tl)) {
    return Broken("bad or missing tl line");
  }
  if (!TakeLine(&rest, &line) || !ParseField(line, "config", 0, 3, &config)) {
    return Broken("bad or missing config line");
  }
  c.config_bits = static_cast<std::uint8_t>(config);
  // Measured before the checksum line is taken off, so it spans everything through the config
  // line's newline, the same bytes the formatter summed.
  const std::size_t body_size = bytes.size() - rest.size();
  if (!TakeLine(&rest, &line) || line.size() != 14 || line.substr(0, 6) != "crc32 ") {
    return Broken("bad or missing checksum line");
  }
  if (!rest.empty()) return Broken("data after the checksum");
  std::uint32_t stored = 0;
  for (char ch : line.substr(6)) {
    int d;
    if (ch >= '0' && ch <= '9') {
      d = ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
      d = ch - 'a' + 10;
    } else {
      return Broken("bad checksum digits");
    }
    // Exactly eight digits arrive here, most significant first, so they fill the 32 bits without
    // losing any: a final "1f" gives 1, then 16 + 15 = 31.
    stored = (stored << 4) | static_cast<std::uint32_t>(d);
  }
  if (stored != Crc32(bytes.substr(0, body_size))) return Broken("checksum mismatch");
  EepromParseResult r;
  r.status = EepromParseResult::Status::kOk;
  r.contents = c;
  return r;
}

}  // namespace sim
