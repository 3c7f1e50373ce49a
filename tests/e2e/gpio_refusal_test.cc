// SPDX-License-Identifier: MIT
// A board on GPIO lines that cannot be had: no such chip, a chip the user may
// not open, a line another consumer holds, a line beyond the chip, a wrong
// LPT_GPIO_LINES. Each program says why in one line on standard error, prints
// exactly "LPTn not available" on standard output, ends with status 1 and
// never requests or drives a line.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/gpio_fake_support.h"
#include "tests/e2e/refused_start.h"

namespace {

using e2e_fake::Refusal;

class GpioRefusal : public e2e_fake::RefusalTest {};

TEST_P(GpioRefusal, OneLineWhyThenNotAvailable) {
  const auto& [program, c] = GetParam();
  e2e_fake::ExpectRefused(gpio_e2e::kFake, program, c,
                          {{"request", "lines were requested"}, {"set", "a line was driven"}});
}

const std::string kNoChip =
    "No such file or directory (no such GPIO chip: gpiodetect lists them, LPT_GPIO_CHIP names "
    "one; LPT_BACKEND=sim runs the simulated add-on)";

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, GpioRefusal,
    e2e_fake::OnBothPrograms(
        {Refusal{"no chip",
                 {"LPTSIM_PORTS=1"},
                 {"/2"},
                 "/dev/gpiochip1: " + kNoChip,
                 "LPT2 not available\n"},
         Refusal{"no chip by name",
                 {"LPT_GPIO_CHIP=gpiochip3"},
                 {},
                 "/dev/gpiochip3: " + kNoChip,
                 "LPT1 not available\n"},
         Refusal{"denied",
                 {"GPIO_FAKE_DENY=0"},
                 {},
                 "/dev/gpiochip0: Permission denied (is the user in group gpio?)",
                 "LPT1 not available\n"},
         Refusal{"held",
                 {"GPIO_FAKE_HELD=4:w1-gpio"},
                 {"/1"},
                 "/dev/gpiochip0: line 4 (CLK): Device or resource busy: held by \"w1-gpio\" "
                 "(gpioinfo lists who holds which line)",
                 "LPT1 not available\n"},
         Refusal{"beyond the chip",
                 {"LPTSIM_PORTS=1,2", "GPIO_FAKE_LINES=8"},
                 {"/2"},
                 "/dev/gpiochip1: line 23 (D0): beyond the chip, whose lines are 0 to 7 "
                 "(LPT_GPIO_LINES sets the lines, LPT_GPIO_CHIP the chip)",
                 "LPT2 not available\n"},
         Refusal{"wrong wiring",
                 {"LPT_GPIO_LINES=D0=5,D1=5"},
                 {},
                 "LPT_GPIO_LINES: line 5 is given to both D0 and D1",
                 "LPT1 not available\n"}}),
    e2e_fake::CaseName);

}  // namespace
