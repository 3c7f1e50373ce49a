// SPDX-License-Identifier: MIT
// The file that keeps the DS1620's nonvolatile memory between runs: TH, TL
// and the configuration's CPU and 1SHOT bits.
//
// Format, version 1, plain text in ASCII, each line ended by '\n':
//   lptdemo-ds1620-eeprom 1
//   th <half-degree count, -256..255>
//   tl <half-degree count, -256..255>
//   config <CPU and 1SHOT bits as a number, 0..3>
//   crc32 <8 lower-case hex digits: CRC-32 (IEEE) of all the bytes above>
// Nothing may follow the last line. Parsing is a pure function of the bytes.
//
// A file that does not begin with the magic line is another program's and is
// never overwritten. One whose magic line is damaged (cut short, or a byte or
// two changed) or whose next line is this format's "th" line may be ours or
// not: it is never overwritten either, and the user is told how to get out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

struct EepromContents {
  int th = 0;  // half-degree counts as the chip's 9-bit registers hold them
  int tl = 0;
  std::uint8_t config_bits = 0;  // bit 1 CPU, bit 0 1SHOT
  bool operator==(const EepromContents&) const = default;
};

// The registers one EEPROM write changes, as a set: a write transaction
// changes one of them, a whole file all three.
enum EepromRegisters : unsigned {
  kEepromTh = 1,
  kEepromTl = 2,
  kEepromConfig = 4,
  kEepromAll = 7,
};

// `base` with the registers in `changed` taken from `written`.
EepromContents MergeEepromRegisters(const EepromContents& base, const EepromContents& written,
                                    unsigned changed);

struct EepromParseResult {
  enum class Status {
    kOk,
    kForeign,  // not this program's file at all (wrong magic): never overwrite it
    kUnsure,   // a damaged magic line: maybe ours, maybe not; never overwrite it
    kBroken,   // this program's file, but damaged or of another version
  };
  Status status = Status::kBroken;
  EepromContents contents;  // valid when status is kOk
  std::string error;        // why it was refused, one line
};

EepromParseResult ParseEepromFile(std::string_view bytes);
std::string FormatEepromFile(const EepromContents& contents);

// CRC-32 as zlib and PNG compute it.
std::uint32_t Crc32(std::string_view bytes);

}  // namespace sim
