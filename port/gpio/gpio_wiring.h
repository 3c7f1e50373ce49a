// SPDX-License-Identifier: MIT
// Which GPIO line carries which board signal, and which GPIO chip holds them:
// the settings of the gpio backend, parsed apart from any device so that the
// backend and its test double read them the same way.
//
//   LPT_GPIO_CHIP   the chip: a path (/dev/gpiochip4), a name under /dev
//                   (gpiochip4) or a number (4). Unset: /dev/gpiochip(n-1)
//                   for port /n, so /dev/gpiochip0 for the default /1.
//   LPT_GPIO_LINES  SIGNAL=LINE pairs separated by commas, LINE being the
//                   line's offset on the chip (on a Raspberry Pi, the BCM
//                   GPIO number), e.g. "D0=23,D1=24,...,E=22,RS_DQ=27,
//                   RST=17,CLK=4". Every signal but DQ_IN must be given;
//                   names are case-insensitive. Unset: the default wiring
//                   below.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "board/wiring.h"

namespace lpt {

// The Raspberry Pi 40-pin header (BCM numbering, chip /dev/gpiochip0):
//   D0-D7  GPIO23, 24, 25, 5, 6, 12, 13, 26   (header pins 16, 18, 22, 29,
//                                              31, 32, 33, 37)
//   E      GPIO22 (pin 15)    RS_DQ  GPIO27 (pin 13)
//   RST    GPIO17 (pin 11)    CLK    GPIO4  (pin 7)
//   DQ_IN  not wired: DQ is read back from RS_DQ
// None of them is I2C (GPIO2, 3), UART (14, 15), SPI0 (7-11) or the HAT
// EEPROM (0, 1). E and /RST sit on lines the SoC pulls down while they are
// inputs (at boot), CLK on one it pulls up, so an idle board stays quiet.
board::Wiring DefaultGpioWiring();

// Parses LPT_GPIO_LINES (board/wiring.h), pins being line offsets from 0
// to 9999. On a mistake returns nothing and says why in *error, one phrase
// without the setting's name.
std::optional<board::Wiring> ParseGpioWiring(std::string_view text, std::string* error);

// The chip device of port n from LPT_GPIO_CHIP's value (nullptr or "" when
// unset).
std::string GpioChipPath(const char* setting, int n);

}  // namespace lpt
