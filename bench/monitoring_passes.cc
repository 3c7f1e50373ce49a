// SPDX-License-Identifier: MIT
#include "bench/monitoring_passes.h"

#include <algorithm>
#include <cstdint>

#include "bench/marquee_in_process.h"
#include "tests/support/fixed_waits.h"
#include "thermopanel/refresh_pass.h"

namespace bench {

// Times repeated RefreshPass calls and reports their spread against the fixed waits of a quiet
// pass. Sorting here is what lets PrintMonitoringPasses take minimum, median and maximum by
// position.
std::vector<double> TimeMonitoringPasses(LcdScreen& state, int passes) {
  std::vector<double> ms;
  for (int i = 0; i < passes; ++i) {
    const std::uint64_t start = NowUs();
    RefreshPass(state);
    ms.push_back(static_cast<double>(NowUs() - start) / 1000.0);
  }
  std::sort(ms.begin(), ms.end());
  return ms;
}

void PrintMonitoringPasses(std::FILE* out, const char* backend, const std::vector<double>& ms) {
  // The three transactions' waits of a pass in which no count changed.
  const double fixed = static_cast<double>(testsupport::kQuietPassMs);
  double sum = 0;
  for (double m : ms) sum += m;
  const double mean = sum / static_cast<double>(ms.size());
  // Relies on `ms` being sorted and holding at least one time. With an even count this is the
  // upper of the two middle values: index 2 of 4.
  const double median = ms[ms.size() / 2];
  std::fprintf(out,
               "monitoring pass on %s (%zu passes): mean %.3f ms = %.4f x %.0f ms (min %.3f, "
               "median %.3f = %.4f x, max %.3f; goal <= 1.005)",
               backend, ms.size(), mean, mean / fixed, fixed, ms.front(), median, median / fixed,
               ms.back());
}

}  // namespace bench
