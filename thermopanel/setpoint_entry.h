// SPDX-License-Identifier: MIT
// Setting TH or TL from the console: a prompt in the unit of the display
// scale, one number read, checked against the chip's range and written to the
// chip as a half-degree count.
#pragma once

#include <cstdint>
#include <optional>

#include "thermopanel/lcd_screen.h"

enum class Setpoint { kHigh, kLow };

// The entry chain of a set-point typed in the unit of `scale`: converted to
// Celsius on the Fahrenheit scale, checked against -55.0..125.0 C, and made
// a half-degree count (truncated toward zero). nullopt when it is refused:
// out of range, not a number, or infinite.
std::optional<std::int16_t> SetpointCount(float typed, DisplayScale scale);

// Writes an accepted count to TH (command 0x01) or TL (0x02). The driver
// keeps the chip's EEPROM write time between two writes.
void WriteSetpoint(Setpoint which, std::int16_t count);

// Prompts for and reads one set-point. An accepted value is written to the
// DS1620 (command 0x01 for TH, 0x02 for TL) and its last-shown count is reset
// so the next pass redraws. A value out of range, a line that does not begin
// with a number (dropped, so the next prompt waits for a new line) and the end
// of input are refused with "\nError: Out of Range\a" and a 1000 ms wait,
// and nothing is written.
void SetpointEntry(LcdScreen& state, Setpoint which);
