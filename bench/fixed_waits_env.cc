// SPDX-License-Identifier: MIT
// The fixed waits of tests/support/fixed_waits.h that bench/run divides its
// figures by, as shell assignments (NAME=ms, one a line), so that the script
// repeats none of them.
#include <cstdio>

#include "tests/support/fixed_waits.h"

int main() {
  std::printf("quiet_pass_ms=%llu\n", static_cast<unsigned long long>(testsupport::kQuietPassMs));
  std::printf("thermostat_start_ms=%llu\n",
              static_cast<unsigned long long>(testsupport::kThermostatStartMs));
  std::printf("lcd_byte_ms=%llu\n", static_cast<unsigned long long>(testsupport::kLcdByteMs));
  return 0;
}
