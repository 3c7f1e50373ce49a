// SPDX-License-Identifier: MIT
#include "thermopanel/reading.h"

#include <cstdio>

#include "ds1620/ds1620.h"
#include "host/clock.h"

namespace {

// The chip's longest conversion time.
constexpr std::uint16_t kConversionMs = 750;

// The count is halved to Celsius first and converted only for Fahrenheit: count 47 gives 23.5,
// then 23.5 * 9 / 5 + 32 = 74.3.
float InScale(std::int16_t count, DisplayScale scale) {
  const float celsius = CountToCelsius(count);
  return scale == kFahrenheit ? CelsiusToFahrenheit(celsius) : celsius;
}

// TemperatureText returns a pointer into the local buffer, so the result must become a std::string
// before this function returns.
std::string Text(std::int16_t count, DisplayScale scale) {
  TemperatureTextBuffer text;
  return TemperatureText(InScale(count, scale), text);
}

// The words are JSON literals, printed without quotes. A masked flag such as 0x80 arrives as true,
// since any nonzero value converts to it.
const char* Bool(bool b) {
  return b ? "true" : "false";
}

}  // namespace

// The reading is returned even when no chip drives the line; ChipAnswered tells from config
// whether the counts mean anything.
Reading TakeReading() {
  // Whether the chip converts continuously or once per start, a conversion
  // begun by this command (or one already under way) has finished 750 ms on.
  DS1620CommandOnly(kDs1620StartConvert);
  delay(kConversionMs);
  Reading reading;
  // The configuration register has eight bits; the ninth clock finds DQ
  // released, and its bit is dropped.
  reading.config = static_cast<std::uint8_t>(DS1620CommandRead(kDs1620ReadConfig) & 0xFF);
  // The register's nine bits become a signed count: 0x1EB is 491, and 491 - 512 = -21, or -10.5 C.
  // TH and TL take the same path.
  reading.temperature = CountFromRegister(DS1620CommandRead(kDs1620ReadTemperature));
  reading.th = CountFromRegister(DS1620CommandRead(kDs1620ReadTH));
  reading.tl = CountFromRegister(DS1620CommandRead(kDs1620ReadTL));
  return reading;
}

std::string ReadingNumber(const Reading& reading, DisplayScale scale) {
  return Text(reading.temperature, scale) + "\n";
}

std::string ReadingJson(const Reading& reading, DisplayScale scale) {
  const std::uint8_t c = reading.config;
  // The longest text, with a three-digit register and every flag spelled out, stays under 110
  // characters, so nothing is cut off.
  char flags[200];
  std::snprintf(flags, sizeof flags,
                "{\"register\": %u, \"done\": %s, \"thf\": %s, \"tlf\": %s, \"nvb\": %s, "
                "\"cpu\": %s, \"one_shot\": %s}",
                c, Bool(c & kConfigDone), Bool(c & kConfigThf), Bool(c & kConfigTlf),
                Bool(c & kConfigNvb), Bool(c & kConfigCpu), Bool(c & kConfigOneShot));
  // The numbers go in unquoted, and flags is already a complete object, nested as the value of
  // "configuration".
  return "{\"temperature\": " + Text(reading.temperature, scale) +
         ", \"th\": " + Text(reading.th, scale) + ", \"tl\": " + Text(reading.tl, scale) +
         ", \"scale\": \"" + (scale == kFahrenheit ? "F" : "C") +
         "\", \"configuration\": " + flags + "}\n";
}

std::string ReadingPrometheus(const Reading& reading) {
  struct Metric {
    const char* name;
    const char* help;
    // Holds its own copy, because Text returns a temporary that a plain pointer would outlive.
    std::string value;
  };
  const Metric metrics[] = {
      {"ds1620_temperature_celsius", "Temperature of the DS1620's last conversion.",
       Text(reading.temperature, kCelsius)},
      {"ds1620_trip_high_celsius", "The DS1620's high thermostat trip point TH.",
       Text(reading.th, kCelsius)},
      {"ds1620_trip_low_celsius", "The DS1620's low thermostat trip point TL.",
       Text(reading.tl, kCelsius)},
      {"ds1620_alarm_high",
       "1 when the DS1620's THF flag is set: the temperature reached TH since the flag was "
       "last cleared.",
       (reading.config & kConfigThf) ? "1" : "0"},
      {"ds1620_alarm_low",
       "1 when the DS1620's TLF flag is set: the temperature fell to TL since the flag was "
       "last cleared.",
       (reading.config & kConfigTlf) ? "1" : "0"},
  };
  std::string out;
  for (const Metric& m : metrics) {
    // The std::string wrapper is needed: two character pointers cannot be added.
    out += std::string("# HELP ") + m.name + " " + m.help + "\n";
    out += std::string("# TYPE ") + m.name + " gauge\n";
    out += std::string(m.name) + " " + m.value + "\n";
  }
  return out;
}

std::string MonitorLine(std::time_t when, const Reading& reading, DisplayScale scale) {
  std::tm utc{};
  // Broken down in UTC, which the literal Z in the format below relies on.
  gmtime_r(&when, &utc);
  // A four-digit year makes 20 characters plus the terminating zero.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return std::string(stamp) + " temperature=" + Text(reading.temperature, scale) +
         " th=" + Text(reading.th, scale) + " tl=" + Text(reading.tl, scale) + "\n";
}
