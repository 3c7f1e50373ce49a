// SPDX-License-Identifier: MIT
// thermopanel's monitoring pass timed in-process on any backend (gpio_bench,
// ftdi_bench), and the figures bench/run reads from it.
#pragma once

#include <cstdio>
#include <vector>

#include "thermopanel/lcd_screen.h"

namespace bench {

// `passes` monitoring passes on the backend in use, each timed on the real
// clock: their times in ms, sorted. The caller has run the first pass (the
// update and full redraw), so that every pass timed here is a quiet one.
std::vector<double> TimeMonitoringPasses(LcdScreen& state, int passes);

// "monitoring pass on NAME (N passes): mean M ms = R x 111 ms (min ..., median
// ... = ... x, max ...; goal <= 1.005)", without a line end, for the sorted
// times `ms`.
void PrintMonitoringPasses(std::FILE* out, const char* backend, const std::vector<double>& ms);

}  // namespace bench
