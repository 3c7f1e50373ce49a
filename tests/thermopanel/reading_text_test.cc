// SPDX-License-Identifier: MIT
// The texts of a reading, each read back by a parser of its own format (JSON,
// Prometheus' text format, the monitor line) and compared with the exact
// decimal of each count.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <string>

#include "tests/support/json_value.h"
#include "tests/support/prometheus_text.h"
#include "tests/thermopanel/exact_temperature.h"
#include "thermopanel/reading.h"

namespace {

using testsupport::Json;
using thermotest::ExactCelsiusText;
using thermotest::ExactFahrenheitText;

// Formats a fixed table of readings in each output format and checks the result against decimals
// computed separately in integer tenths. Every test walks the whole table, and all but the
// Prometheus one repeat it for both scales. This function supplies the expected number: count 47
// is 235 tenths, "23.5", in Celsius and 320 + 423 = 743 tenths, "74.3", in Fahrenheit. JSON and
// Prometheus texts go through a parser first, while the bare number and the monitor line are
// compared character by character.
std::string Exact(int count, DisplayScale scale) {
  return scale == kFahrenheit ? ExactFahrenheitText(count) : ExactCelsiusText(count);
}

// Readings over the chip's range, with each flag of the configuration set
// in one of them: DONE THF TLF NVB 1 0 CPU 1SHOT.
const Reading kReadings[] = {
    {47, 60, -21, 0x08}, {-1, 250, -110, 0x88}, {0, -1, 1, 0x48},
    {250, 50, 40, 0x28}, {-110, 0, 0, 0x1B},    {-35, 51, -41, 0xFF},
};
const DisplayScale kScales[] = {kCelsius, kFahrenheit};

// The newline is part of the expected text. Count -1 in Celsius must give "-0.5", where the sign
// cannot come from the whole part, which is zero.
TEST(ReadingText, BareNumberIsTheTemperatureInTheScale) {
  for (const Reading& r : kReadings) {
    for (DisplayScale scale : kScales) {
      EXPECT_EQ(ReadingNumber(r, scale), Exact(r.temperature, scale) + "\n");
    }
  }
}

TEST(ReadingText, JsonHoldsTheValuesTheScaleAndEachFlag) {
  // Masks 0x08 and 0x04 have no entry: they are the bits that show a chip answered, not flags.
  const std::pair<const char*, std::uint8_t> flags[] = {{"done", 0x80}, {"thf", 0x40},
                                                        {"tlf", 0x20},  {"nvb", 0x10},
                                                        {"cpu", 0x02},  {"one_shot", 0x01}};
  for (const Reading& r : kReadings) {
    for (DisplayScale scale : kScales) {
      const std::string text = ReadingJson(r, scale);
      SCOPED_TRACE(text);
      ASSERT_EQ(text.back(), '\n');
      const std::optional<Json> json = testsupport::JsonReader::Parse(text);
      // Has to stop the test here, because the lines below dereference the optional.
      ASSERT_TRUE(json);
      ASSERT_EQ(json->kind, Json::Kind::kObject);
      // Temperature, th, tl, scale and configuration; an added field fails here even if the others
      // are right.
      EXPECT_EQ(json->fields.size(), 5u);
      const std::pair<const char*, int> values[] = {
          {"temperature", r.temperature}, {"th", r.th}, {"tl", r.tl}};
      for (const auto& [key, count] : values) {
        EXPECT_EQ((*json)[key].kind, Json::Kind::kNumber) << key;
        // Compares the digits as written rather than the value, so 30 in place of 30.0 fails.
        EXPECT_EQ((*json)[key].numeral, Exact(count, scale)) << key;
      }
      EXPECT_EQ((*json)["scale"].text, scale == kFahrenheit ? U"F" : U"C");
      const Json& config = (*json)["configuration"];
      EXPECT_EQ(config["register"].number, r.config);
      // The six flags and "register".
      EXPECT_EQ(config.fields.size(), 7u);
      for (const auto& [name, mask] : flags) {
        EXPECT_EQ(config[name].kind, Json::Kind::kBool) << name;
        // For example 0x1B sets nvb, cpu and one_shot and leaves done, thf and tlf false.
        EXPECT_EQ(config[name].boolean, (r.config & mask) != 0) << name;
      }
    }
  }
}

// ReadingPrometheus takes no scale, so the expected values are Celsius throughout. Config 0x48
// must give alarm_high 1 and alarm_low 0, and 0x28 the reverse.
TEST(ReadingText, PrometheusGaugesInCelsiusWithTheAlarmFlags) {
  for (const Reading& r : kReadings) {
    const std::string text = ReadingPrometheus(r);
    SCOPED_TRACE(text);
    std::string why;
    const auto metrics = testsupport::ParsePrometheusText(text, &why);
    ASSERT_TRUE(metrics) << why;
    const std::map<std::string, std::string> expected = {
        {"ds1620_temperature_celsius", ExactCelsiusText(r.temperature)},
        {"ds1620_trip_high_celsius", ExactCelsiusText(r.th)},
        {"ds1620_trip_low_celsius", ExactCelsiusText(r.tl)},
        {"ds1620_alarm_high", (r.config & 0x40) ? "1" : "0"},
        {"ds1620_alarm_low", (r.config & 0x20) ? "1" : "0"},
    };
    // Equal sizes, together with finding each expected name below, mean the two sets of names are
    // the same.
    ASSERT_EQ(metrics->size(), expected.size());
    for (const auto& [name, value] : expected) {
      // Stops before at(), which throws for a missing name.
      ASSERT_TRUE(metrics->count(name)) << name;
      const testsupport::PrometheusMetric& m = metrics->at(name);
      EXPECT_EQ(m.type, "gauge") << name;
      EXPECT_FALSE(m.help.empty()) << name;
      EXPECT_EQ(m.samples, 1) << name;
      // Both sides are strings, so the number of decimals is checked too.
      EXPECT_EQ(m.value, value) << name;
    }
  }
}

TEST(ReadingText, MonitorLineIsUtcTimeAndTheThreeValues) {
  // The last time is above 2147483647, so it also covers times that do not fit in a signed 32-bit
  // integer. Entry i belongs to stamps[i]; the two arrays must stay in step.
  const std::time_t times[] = {0, 1798246923 /* 2026-12-26T01:02:03Z */, 4102444799};
  const char* stamps[] = {"1970-01-01T00:00:00Z", "2026-12-26T01:02:03Z", "2099-12-31T23:59:59Z"};
  for (int i = 0; i < 3; ++i) {
    for (const Reading& r : kReadings) {
      for (DisplayScale scale : kScales) {
        const std::string line = MonitorLine(times[i], r, scale);
        // The first line expected is "1970-01-01T00:00:00Z temperature=23.5 th=30.0 tl=-10.5" and
        // a newline, from counts 47, 60 and -21.
        EXPECT_EQ(line, std::string(stamps[i]) + " temperature=" + Exact(r.temperature, scale) +
                            " th=" + Exact(r.th, scale) + " tl=" + Exact(r.tl, scale) + "\n");
      }
    }
  }
}

}  // namespace
