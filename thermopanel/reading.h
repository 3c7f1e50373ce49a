// SPDX-License-Identifier: MIT
// One reading of the DS1620 for scripts and monitoring systems, and the
// texts it is printed as. The LCD is not touched.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "thermopanel/lcd_screen.h"

// The configuration/status register, bit 7 to 0: DONE THF TLF NVB 1 0 CPU 1SHOT.
constexpr std::uint8_t kConfigDone = 0x80;     // no conversion running
constexpr std::uint8_t kConfigThf = 0x40;      // reached TH since last cleared
constexpr std::uint8_t kConfigTlf = 0x20;      // fell to TL since last cleared
constexpr std::uint8_t kConfigNvb = 0x10;      // an EEPROM write in progress
constexpr std::uint8_t kConfigCpu = 0x02;      // serial-port (CPU) mode
constexpr std::uint8_t kConfigOneShot = 0x01;  // one conversion per start

struct Reading {
  std::int16_t temperature = 0;  // half-degree counts
  std::int16_t th = 0;
  std::int16_t tl = 0;
  std::uint8_t config = 0;
};

// Starts a conversion (0xEE), waits the 750 ms the chip takes at most, and
// reads the configuration, the temperature, TH and TL. The configuration
// is only read: a reading writes no EEPROM (the chip's lasts some 50,000
// writes, which a reading a minute would use up within a month or two), and
// the latched THF and TLF are reported as the chip holds them.
Reading TakeReading();

// Bits 3 and 2 of the configuration register always read 1 and 0. Any other
// pair is a line no chip drives (all ones from a released line, all zeros
// from one held low): no reading to report.
inline bool ChipAnswered(const Reading& reading) {
  return (reading.config & 0x0C) == 0x08;
}

// The texts, each ending in a line end; values as the LCD shows them ("%1.1f").
// The bare temperature in the unit of `scale`: "23.5\n".
std::string ReadingNumber(const Reading& reading, DisplayScale scale);
// One JSON object: temperature, th, tl in the unit of `scale`, the scale
// ("C" or "F"), and the configuration register with each of its flags.
std::string ReadingJson(const Reading& reading, DisplayScale scale);
// The Prometheus text exposition format, always in degrees Celsius:
// ds1620_temperature_celsius, ds1620_trip_high_celsius,
// ds1620_trip_low_celsius (gauges), ds1620_alarm_high and ds1620_alarm_low
// (THF and TLF as 0 or 1), each with its HELP and TYPE lines.
std::string ReadingPrometheus(const Reading& reading);

// The line --monitor prints at a change: the time in ISO 8601 UTC, then the
// temperature, TH and TL in the unit of `scale`:
// "2026-12-26T01:02:03Z temperature=23.5 th=30.0 tl=-10.5\n".
std::string MonitorLine(std::time_t when, const Reading& reading, DisplayScale scale);
