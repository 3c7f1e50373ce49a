// SPDX-License-Identifier: MIT
#include "lptcheck/sample_period.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lptcheck {
namespace {

using sim::Ticks;

// Periods from this many units on are beyond any capture's times.
constexpr Ticks kBeyond = 18000000000000000000ull;

// hz as digits / 10^places with the fewest places up to 9, where the
// double is that decimal to within its own rounding. Only up to 13 digits:
// beyond, a double's last places are noise, and a rate such as 10^15 / 3
// (no decimal) would be taken for the decimal next to it.
bool AsDecimal(double hz, std::uint64_t* digits, int* places) {
  double scale = 1;
  for (int k = 0; k <= 9; ++k, scale *= 10) {
    const double x = hz * scale;
    if (!(x < 1e13)) return false;
    const double whole = std::round(x);
    if (whole >= 1 && std::fabs(x - whole) <= x * 1e-15) {
      *digits = static_cast<std::uint64_t>(whole);
      *places = k;
      return true;
    }
  }
  return false;
}

// How many zeros a power of ten has; -1 for any other number.
int Zeros(std::uint64_t n) {
  int zeros = 0;
  for (; n >= 10 && n % 10 == 0; n /= 10) ++zeros;
  return n == 1 ? zeros : -1;
}

// 10^e / d rounded up, by long division (no product can wrap); kBeyond
// when that many units or more.
Ticks CeilPowerOfTenOver(int e, std::uint64_t d) {
  Ticks q = 1 / d;
  std::uint64_t rem = 1 % d;
  for (int i = 0; i < e; ++i) {
    if (q >= kBeyond / 10) return kBeyond;
    rem *= 10;  // rem < d <= 10^18: no wrap
    q = q * 10 + rem / d;
    rem %= d;
  }
  return rem != 0 ? q + 1 : q;
}

}  // namespace

Ticks SamplePeriodInUnits(double rate_hz, sim::Femtoseconds tick_fs) {
  if (!(rate_hz > 0) || tick_fs == 0) return 0;
  std::uint64_t digits = 0;
  int places = 0;
  const int tick_zeros = Zeros(tick_fs);
  Ticks units = 0;
  if (tick_zeros >= 0 && AsDecimal(rate_hz, &digits, &places)) {
    // The period is 10^(15 + places) / digits fs, exactly.
    const int e = 15 + places - tick_zeros;
    units = e < 0 ? 1 : CeilPowerOfTenOver(e, digits);
  } else {
    // No short decimal: the double's period, a period a double's rounding
    // above whole units taken as those units.
    const double period = 1e15 / rate_hz / static_cast<double>(tick_fs);
    units = !(period < 1.8e19) ? kBeyond : static_cast<Ticks>(std::ceil(period * (1 - 1e-15)));
  }
  return units >= kBeyond ? 0 : std::max<Ticks>(1, units);
}

}  // namespace lptcheck
