// SPDX-License-Identifier: MIT
// What the simulated DS1620 senses when nobody says otherwise: a slow,
// deterministic swing with the board's time, 22 + 4 sin(2 pi t / 120 s)
// degrees C, so 18..26 every two minutes.
#pragma once

#include <cstdint>

namespace sim {

constexpr double kDriftMiddleCelsius = 22.0;

double DriftCelsius(std::uint64_t t_us);

}  // namespace sim
