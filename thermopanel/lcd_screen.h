// SPDX-License-Identifier: MIT
// thermopanel's LCD screen, as it keeps it for the whole run: the display
// scale, the counts it last put on the LCD (which decide what a refresh
// pass rewrites), and the readings of the current pass. One instance, a
// local of the program's main. (The "panel" is something else: the
// simulated LCD drawn on the terminal, simport/sim_panel.h.)
#pragma once

#include <cstddef>
#include <cstdint>

#include "thermopanel/temperature.h"

enum DisplayScale : std::int16_t { kCelsius = 0, kFahrenheit = 1 };

// "Not shown yet": a last-shown count that no reading can equal (counts lie
// in -255..255), so the next pass rewrites. -1 would not do: it is the count
// of -0.5 C, and a reading of -0.5 C would then look as if already shown.
constexpr std::int16_t kNotShown = INT16_MIN;

struct LcdScreen {
  DisplayScale display_scale = kCelsius;

  // Counts last written to the LCD: the temperature by the temperature
  // update, TH and TL by the full redraw.
  std::int16_t shown_temperature = kNotShown;
  std::int16_t shown_th = kNotShown;
  std::int16_t shown_tl = kNotShown;

  // Length of the text last written at the start of line 2 (by a temperature
  // update or a full redraw); a shorter text covers the rest of it.
  std::size_t line2_text_length = 0;

  // Read in the current pass.
  std::int16_t temperature_count = 0;
  std::int16_t th_count = 0;
  std::int16_t tl_count = 0;

  // Made from the counts in every pass, in the unit of the display scale.
  // TH and TL also take the number typed at a set-point prompt.
  float temperature = 0.0f;
  float th = 0.0f;
  float tl = 0.0f;

  TemperatureTextBuffer text{};
};
