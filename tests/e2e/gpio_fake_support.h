// SPDX-License-Identifier: MIT
// The kernel's GPIO character device faked by libgpio_fake.so
// (tests/support/gpio_fake) over the simulated add-on, under the gpio backend.
#pragma once

#include "tests/e2e/preloaded_fake.h"

namespace gpio_e2e {

inline const e2e_fake::PreloadedFake kFake{"gpio", GPIO_FAKE_LIBRARY, "GPIO_FAKE_LOG"};

}  // namespace gpio_e2e
