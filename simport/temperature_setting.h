// SPDX-License-Identifier: MIT
// What the simulated DS1620 senses, from the LPTSIM_TEMP setting:
//   "drift"      a slow, deterministic swing with the board's time:
//                22 + 4 sin(2 pi t / 120 s) degrees C, so 18..26 every two minutes
//   a number     that many degrees C, always
//   "file:PATH"  the number in PATH, read again at each conversion (another
//                terminal heats the sensor with `echo 31 > PATH`); while the
//                file is missing or holds no number the last good reading
//                stays (at first 22 degrees C, the drift's middle)
// The chip itself rounds to half degrees and limits to -55..125.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sim/ds1620.h"

namespace simport {

// Checks a setting; "" when it is valid, otherwise why not. A file: path
// that exists must be a regular file (a terminal, a fifo or a device would
// stop or hang the read): missing is fine, the file may come later.
std::string CheckTemperatureSetting(std::string_view setting);

// The sensor for a valid setting (an invalid one gives the drift).
sim::Ds1620::Sensor MakeTemperatureSensor(const std::string& setting);

// A decimal number with nothing but blanks around it; nullopt otherwise.
std::optional<double> ParseCelsius(std::string_view text);

}  // namespace simport
