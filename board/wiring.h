// SPDX-License-Identifier: MIT
// Which pin of a line backend carries which signal (board/signals.h), and the
// one parser of a wiring setting, "SIGNAL=PIN" pairs separated by commas:
// LPT_GPIO_LINES names GPIO line offsets, LPT_FTDI_LINES an adapter's pins.
// Every signal but DQ_IN must be given; names are case-insensitive. The
// backends and their test doubles read a wiring the same way.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "board/signals.h"

namespace board {

// The pin of each signal; -1 = not wired (allowed for kDqIn only).
struct Wiring {
  std::array<int, kSignalCount> pin{};
};

// How a wiring names its pins: the gpio backend's GPIO line offsets, the
// ftdi backend's adapter pins. Pins are numbers to the parser; number and
// name turn them from and into the user's words.
struct PinNames {
  const char* item;                 // the form of one pair: "SIGNAL=LINE"
  const char* noun;                 // "line"
  const char* valid;                // what a pin may be: "a number from 0 to 9999"
  int (*number)(std::string_view);  // the pin a word names, or -1
  std::string (*name)(int);         // the word for a pin
};

// On a mistake (not SIGNAL=PIN, an unknown signal, a signal given twice, a
// pin given to two signals, a signal left out) returns nothing and says why
// in *error, one phrase without the setting's name.
std::optional<Wiring> ParseWiring(std::string_view text, const PinNames& pins, std::string* error);

}  // namespace board
