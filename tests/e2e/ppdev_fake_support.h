// SPDX-License-Identifier: MIT
// The kernel's ppdev driver faked by libppdev_fake.so (tests/support/ppdev_fake)
// over the simulated add-on, under the ppdev backend (the default).
#pragma once

#include "tests/e2e/preloaded_fake.h"

namespace ppdev_e2e {

inline const e2e_fake::PreloadedFake kFake{"ppdev", PPDEV_FAKE_LIBRARY, "PPDEV_FAKE_LOG"};

}  // namespace ppdev_e2e
