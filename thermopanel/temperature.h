// SPDX-License-Identifier: MIT
// The arithmetic between the DS1620's 9-bit register values, half-degree
// counts, degrees Celsius and Fahrenheit, the one-decimal text the LCD shows,
// and the test and encoding of a set-point the user types.
//
// Every step that is not exact runs in double precision and is rounded once
// to single precision when its result is stored, so that the text shown for
// count n on the Fahrenheit scale is always the decimal 32 + 0.9 n.
#pragma once

#include <cstdint>

// Display chain:  CountFromRegister -> CountToCelsius -> [CelsiusToFahrenheit] -> TemperatureText
// Entry chain:    [FahrenheitToCelsius] -> SetpointInRange -> SetpointToCount

// The lowest and highest set-points the chip is asked to hold, in degrees
// Celsius (its conversion range), both included.
constexpr float kLowestSetpointCelsius = -55.0f;
constexpr float kHighestSetpointCelsius = 125.0f;

// Room for the longest temperature text ("-127.5", 6 characters) and its
// terminating zero, with some to spare.
constexpr int kTemperatureTextSize = 11;
using TemperatureTextBuffer = char[kTemperatureTextSize];

// The chip's register is a 9-bit two's-complement number of half degrees
// (0x000-0x1FF, bit 8 the sign). With bit 8 set the count is made by negating,
// keeping the low eight bits and negating again, which gives value - 512 for
// 0x101-0x1FF and 0 (not -256) for 0x100. The result lies in -255..255.
std::int16_t CountFromRegister(std::uint16_t register_value);

// Half degrees to degrees Celsius (exact).
float CountToCelsius(std::int16_t count);

// (c * 9 / 5) + 32, in this order.
float CelsiusToFahrenheit(float celsius);

// ((f - 32) * 5) / 9, in this order.
float FahrenheitToCelsius(float fahrenheit);

// True for -55.0 <= celsius <= 125.0; false for anything else, NaN and the
// infinities included.
bool SetpointInRange(float celsius);

// The half-degree count of an accepted set-point: doubled (exactly), then
// truncated toward zero, so 25.3 gives 50 and -10.7 gives -21. Only for values
// SetpointInRange accepts (the result is then -110..250).
std::int16_t SetpointToCount(float celsius);

// Writes value as "%1.1f" (a minus sign when negative, no padding, one
// decimal rounded to the nearest) into text and returns text.
const char* TemperatureText(float value, TemperatureTextBuffer& text);
