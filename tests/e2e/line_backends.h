// SPDX-License-Identifier: MIT
// The backends that drive the board's lines, each on its preloaded fake over
// the simulated add-on (tests/support/gpio_fake, tests/support/ftdi_fake),
// as rows of one table: the end-to-end sessions and refusals run once per
// row, so a further line backend is a row here, not a copy of the tests.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/preloaded_fake.h"
#include "tests/e2e/refused_start.h"

namespace e2e {

struct LineBackend {
  const char* name;  // the value of LPT_BACKEND, and the tests' name
  e2e_fake::PreloadedFake fake;
  // Checks the device's whole life in the fake's log after `program` ran
  // a session to its end (quit or a signal).
  void (*expect_lifecycle)(const std::string& log, const std::string& program);
  // Records in the log that show the device was used after all.
  std::vector<e2e_fake::UseOfTheDevice> uses;
  // Devices that cannot be had, and what each program then says.
  std::vector<e2e_fake::Refusal> refusals;
};

// The line backends of this build.
const std::vector<LineBackend>& LineBackends();

// The test name of a row.
inline std::string BackendName(const LineBackend& b) {
  return b.name;
}
inline void PrintTo(const LineBackend& b, std::ostream* os) {
  *os << b.name;
}

}  // namespace e2e
