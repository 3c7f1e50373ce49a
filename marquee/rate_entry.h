// SPDX-License-Identifier: MIT
// Reading a new scroll rate at the console.
#pragma once

#include <cstdint>

// Scroll rates are milliseconds of pause after each display shift.
constexpr std::int16_t kDefaultScrollRate = 200;

// An entry ends the prompt loop when it is 0 ("keep the rate") or lies in
// 10.0 to 1000.0, both bounds included, compared in single precision. Not a
// number and the denormals (neither 0 nor in range) keep the prompt going.
bool RateEntryEnds(float entry);

// Prints the current rate, then prompts and reads numbers until one ends the
// loop, and returns the rate that follows: the entry truncated toward zero,
// or `rate` itself for 0. A line that does not begin with a number is dropped
// and the prompt repeated, waiting for a new line; at the end of input the
// rate stays as it was.
std::int16_t EnterScrollRate(std::int16_t rate);
