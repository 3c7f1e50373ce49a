// SPDX-License-Identifier: MIT
#include "sim/timing.h"

#include <cstdio>

namespace sim {
namespace {

// A tick's length is a power of ten: how many zeros it has.
int ZerosOf(Femtoseconds fs) {
  int zeros = 0;
  for (; fs >= 10 && fs % 10 == 0; fs /= 10) ++zeros;
  return zeros;
}

// d ticks as a decimal number of femtoseconds: the ticks' digits and the
// tick's zeros, exact however large (no product is formed).
std::string FemtosecondDigits(Ticks d, Femtoseconds tick_fs) {
  std::string digits = std::to_string(d);
  if (d != 0) digits.append(static_cast<std::size_t>(ZerosOf(tick_fs)), '0');
  return digits;
}

// The digits split at `unit_zeros` places from the right: the whole units
// and the fraction (exactly unit_zeros digits).
void Split(const std::string& digits, int unit_zeros, std::string* whole, std::string* frac) {
  const std::size_t z = static_cast<std::size_t>(unit_zeros);
  if (digits.size() > z) {
    *whole = digits.substr(0, digits.size() - z);
    *frac = digits.substr(digits.size() - z);
  } else {
    *whole = "0";
    *frac = std::string(z - digits.size(), '0') + digits;
  }
}

bool AllZeros(const std::string& s) {
  return s.find_first_not_of('0') == std::string::npos;
}

std::string WithDecimals(const std::string& digits, int unit_zeros, int min_decimals,
                         const char* unit) {
  std::string whole, frac;
  Split(digits, unit_zeros, &whole, &frac);
  std::size_t keep = frac.size();
  while (keep > static_cast<std::size_t>(min_decimals) && frac[keep - 1] == '0') --keep;
  frac.resize(keep);
  return whole + (frac.empty() ? "" : "." + frac) + " " + unit;
}

// One decimal, rounded to nearest, of digits in units of 10^unit_zeros; a
// value under 1000 that rounds to 1000.0 is one of the next unit.
std::string OneDecimal(const std::string& digits, int unit_zeros, const char* unit,
                       const char* next_unit) {
  std::string whole, frac;
  Split(digits, unit_zeros, &whole, &frac);
  const double value = std::stod(whole + "." + frac);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", value);
  if (value < 1000 && std::string(buf) == "1000.0") return std::string("1 ") + next_unit;
  return std::string(buf) + " " + unit;
}

// Femtoseconds counted by digits: below 1 ns, 1 ps, whole us or ns.
bool Below(const std::string& digits, int zeros) {
  return digits.size() <= static_cast<std::size_t>(zeros);
}
bool Whole(const std::string& digits, int zeros) {
  return digits.size() > static_cast<std::size_t>(zeros) &&
         AllZeros(digits.substr(digits.size() - static_cast<std::size_t>(zeros)));
}

constexpr int kPsZeros = 3, kNsZeros = 6, kUsZeros = 9;

}  // namespace

std::string FormatInUnit(Ticks d, Femtoseconds tick_fs, Femtoseconds unit_fs, int min_decimals) {
  const char* unit = unit_fs == kFsPerMs   ? "ms"
                     : unit_fs == kFsPerUs ? "us"
                     : unit_fs == kFsPerNs ? "ns"
                     : unit_fs == kFsPerPs ? "ps"
                                           : "fs";
  return WithDecimals(FemtosecondDigits(d, tick_fs), ZerosOf(unit_fs), min_decimals, unit);
}

std::string FormatDuration(Ticks d, Femtoseconds tick_fs) {
  const std::string fs = FemtosecondDigits(d, tick_fs);
  if (d == 0) return "0 us";
  if (Whole(fs, kUsZeros)) return WithDecimals(fs, kUsZeros, 0, "us");
  if (Whole(fs, kNsZeros)) return WithDecimals(fs, kNsZeros, 0, "ns");
  if (!Below(fs, kNsZeros)) return OneDecimal(fs, kNsZeros, "ns", "us");
  if (Whole(fs, kPsZeros)) return WithDecimals(fs, kPsZeros, 0, "ps");
  if (!Below(fs, kPsZeros)) return OneDecimal(fs, kPsZeros, "ps", "ns");
  return fs + " fs";
}

std::string FormatMeasured(Ticks d, Femtoseconds tick_fs) {
  if (d == 0) return "0 ns";  // two edges at one time: no interval at all
  const std::string fs = FemtosecondDigits(d, tick_fs);
  if (Whole(fs, kUsZeros)) return WithDecimals(fs, kUsZeros, 0, "us");
  if (!Below(fs, kNsZeros)) return WithDecimals(fs, kNsZeros, 0, "ns");
  if (!Below(fs, kPsZeros)) return WithDecimals(fs, kPsZeros, 0, "ps");
  return fs + " fs";
}

}  // namespace sim
