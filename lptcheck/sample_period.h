// SPDX-License-Identifier: MIT
// An analyser's sample period in whole units of a capture's timescale.
#pragma once

#include "sim/timing.h"

namespace lptcheck {

// The period of `rate_hz` in units of `tick_fs` (a power of ten), rounded
// up: at least one unit (a time stamp is no finer than its unit), and 0
// when it is beyond what a time can count. A rate is taken as the decimal
// it was written as where a double holds it ("999.5k" is 999500 Hz, so
// 1000.5 ns, two units of 1 us); a period of whole units stays as it is.
sim::Ticks SamplePeriodInUnits(double rate_hz, sim::Femtoseconds tick_fs);

}  // namespace lptcheck
