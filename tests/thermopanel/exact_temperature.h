// SPDX-License-Identifier: MIT
// The texts a half-degree count should be shown as, by exact integer
// arithmetic on tenths of a degree: the oracle the temperature arithmetic
// and the texts built on it are checked against.
#pragma once

#include <cstdlib>
#include <string>

namespace thermotest {

// A number of tenths written with one decimal, as the LCD should show it.
inline std::string TenthsText(int tenths) {
  const int magnitude = std::abs(tenths);
  return (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." +
         std::to_string(magnitude % 10);
}

// Count n is 5n tenths of a degree Celsius and 320 + 9n tenths Fahrenheit.
inline std::string ExactCelsiusText(int count) {
  return TenthsText(5 * count);
}
inline std::string ExactFahrenheitText(int count) {
  return TenthsText(320 + 9 * count);
}

}  // namespace thermotest
