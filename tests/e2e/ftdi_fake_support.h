// SPDX-License-Identifier: MIT
// libftdi faked by libftdi_fake.so (tests/support/ftdi_fake) over the
// simulated add-on, under the ftdi backend.
#pragma once

#include "tests/e2e/preloaded_fake.h"

namespace ftdi_e2e {

inline const e2e_fake::PreloadedFake kFake{"ftdi", FTDI_FAKE_LIBRARY, "FTDI_FAKE_LOG"};

}  // namespace ftdi_e2e
