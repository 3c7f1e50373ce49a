// SPDX-License-Identifier: MIT
#include "thermopanel/refresh_pass.h"

#include <cstring>

#include "ds1620/ds1620.h"
#include "lcd/lcd.h"

namespace {

// Counts read from the DS1620 are converted to the display scale, then compared with those last
// shown to decide what to write. All steps share LcdScreen, so reading must precede converting,
// and converting drawing. A new scale alone leaves the counts equal and draws nothing until a
// shown count is reset.
void ReadThermometer(LcdScreen& state) {
  state.temperature_count = CountFromRegister(DS1620CommandRead(kDs1620ReadTemperature));
  state.th_count = CountFromRegister(DS1620CommandRead(kDs1620ReadTH));
  state.tl_count = CountFromRegister(DS1620CommandRead(kDs1620ReadTL));
}

void ConvertReadings(LcdScreen& state) {
  // Recomputing from the counts also overwrites a refused number that SetpointEntry left in th or
  // tl.
  state.temperature = CountToCelsius(state.temperature_count);
  state.th = CountToCelsius(state.th_count);
  state.tl = CountToCelsius(state.tl_count);
  if (state.display_scale == kFahrenheit) {
    state.temperature = CelsiusToFahrenheit(state.temperature);
    state.th = CelsiusToFahrenheit(state.th);
    state.tl = CelsiusToFahrenheit(state.tl);
  }
}

}  // namespace

void TemperatureUpdate(LcdScreen& state) {
  LCDLine2();
  TemperatureText(state.temperature, state.text);
  LCDString(state.text);
  const std::size_t length = std::strlen(state.text);
  // Going from "100.0" to "99.5" writes one space; a longer text needs none.
  for (std::size_t i = length; i < state.line2_text_length; ++i) LCDString(" ");
  state.line2_text_length = length;
}

void FullRedraw(LcdScreen& state) {
  state.shown_th = state.th_count;
  state.shown_tl = state.tl_count;
  LCDClear();
  LCDString("Temp    TH=");
  LCDString(TemperatureText(state.th, state.text));
  LCDLine2();
  LCDString(TemperatureText(state.temperature, state.text));
  // Measured before the TL text overwrites the shared buffer.
  state.line2_text_length = std::strlen(state.text);
  // Four spaces after 10.0-99.5 and -0.5 to -9.5 put "TL=" under "TH=".
  LCDString(state.line2_text_length == 4 ? "    " : "   ");
  LCDString("TL=");
  LCDString(TemperatureText(state.tl, state.text));
}

void RefreshPass(LcdScreen& state) {
  ReadThermometer(state);
  ConvertReadings(state);
  if (state.temperature_count != state.shown_temperature) {
    // FullRedraw does not record this count itself.
    state.shown_temperature = state.temperature_count;
    TemperatureUpdate(state);
  }
  if (state.th_count == state.shown_th && state.tl_count == state.shown_tl) return;
  FullRedraw(state);
}
