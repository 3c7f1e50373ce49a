// SPDX-License-Identifier: MIT
#include "thermopanel/temperature.h"

#include <cmath>
#include <cstdio>

std::int16_t CountFromRegister(std::uint16_t register_value) {
  if ((register_value & 0x100) == 0) return static_cast<std::int16_t>(register_value);
  // In 16-bit two's complement, as the chip's sign bit is not extended.
  const auto negated = static_cast<std::int16_t>(-static_cast<std::int16_t>(register_value));
  const auto magnitude = static_cast<std::int16_t>(negated & 0xFF);
  return static_cast<std::int16_t>(-magnitude);
}

float CountToCelsius(std::int16_t count) {
  return static_cast<float>(static_cast<double>(count) / 2.0);
}

float CelsiusToFahrenheit(float celsius) {
  return static_cast<float>(static_cast<double>(celsius) * 9.0 / 5.0 + 32.0);
}

// The steps must not be rounded one by one: in single precision 58.1 F comes
// out as exactly 14.5 C (count 29), at double precision just below it (28).
float FahrenheitToCelsius(float fahrenheit) {
  return static_cast<float>((static_cast<double>(fahrenheit) - 32.0) * 5.0 / 9.0);
}

bool SetpointInRange(float celsius) {
  if (!std::isfinite(celsius)) return false;
  return celsius >= kLowestSetpointCelsius && celsius <= kHighestSetpointCelsius;
}

std::int16_t SetpointToCount(float celsius) {
  const float doubled = celsius * 2.0f;       // exact: only the exponent changes
  return static_cast<std::int16_t>(doubled);  // drops the fraction toward zero
}

const char* TemperatureText(float value, TemperatureTextBuffer& text) {
  std::snprintf(text, sizeof text, "%1.1f", static_cast<double>(value));
  return text;
}
