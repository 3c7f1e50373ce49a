// SPDX-License-Identifier: MIT
#include "tests/thermopanel/thermopanel_run.h"

#include <cstdlib>

#include "host/clock.h"

namespace thermotest {

ThermopanelTest::ThermopanelTest() {
  config().temperature = "23.5";
}

void ThermopanelTest::TearDown() {
  // The board is made by the first Run, so a test that never ran the program has no violations to
  // collect.
  if (!program_.has_board()) return;
  for (const sim::Violation& v : board().violations()) {
    ADD_FAILURE() << "protocol violation at " << v.time_us << " us on " << v.device << ": "
                  << v.what;
  }
}

LcdSample ThermopanelTest::Sample() {
  const sim::Hd44780& lcd = board().lcd();
  LcdSample s;
  s.t_us = host::NowMicros();
  s.line1 = lcd.VisibleCodes(0);
  s.line2 = lcd.VisibleCodes(1);
  s.instructions = lcd.state().instructions;
  s.characters = lcd.state().characters;
  return s;
}

std::uint64_t ThermopanelTest::Later(std::uint64_t us) {
  return host::NowMicros() + us;
}

void ThermopanelTest::SampleAt(std::uint64_t t_us, LcdSample* sample) {
  // The lambda keeps the pointer and writes through it when the keyboard reaches t_us, so the
  // caller's LcdSample must outlive that run.
  keyboard().At(t_us, [this, sample] { *sample = Sample(); });
}

void ThermopanelTest::SenseAt(std::uint64_t t_us, double celsius) {
  keyboard().At(t_us, [this, celsius] { board().thermometer().SetSensedCelsius(celsius); });
}

void ThermopanelTest::TypeSetpoints(std::uint64_t t_us, const std::string& th,
                                    const std::string& tl) {
  keys().At(t_us, "1").At(t_us + Ms(500), th + "\n");
  keys().At(t_us + Ms(1000), "2").At(t_us + Ms(1500), tl + "\n");
}

std::string Line(const std::string& text) {
  std::string line = text;
  // resize also cuts: a text longer than 16 characters loses its end.
  line.resize(16, ' ');
  return line;
}

namespace {
std::string TenthsText(int tenths) {
  const int magnitude = std::abs(tenths);
  // The sign is added separately because integer division loses it: -4 / 10 is 0, yet -4 tenths
  // must read "-0.4".
  return (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." +
         std::to_string(magnitude % 10);
}
}  // namespace

std::string CelsiusText(int count) {
  // A count is half a degree, five tenths: 51 gives 255, "25.5".
  return TenthsText(5 * count);
}
std::string FahrenheitText(int count) {
  // Half a degree Celsius is nine tenths Fahrenheit: count 51 gives 320 + 459 = 779, "77.9".
  return TenthsText(320 + 9 * count);
}

}  // namespace thermotest
