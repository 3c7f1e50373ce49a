// SPDX-License-Identifier: MIT
// A board on lines that cannot be had, on every line backend: no such chip
// or adapter, one the user may not open, a line another consumer holds, a
// line beyond the chip, a wrong wiring. Each program says why in one line on
// standard error, prints exactly "LPTn not available" on standard output,
// ends with status 1 and never goes on to use the device.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/line_backends.h"
#include "tests/e2e/refused_start.h"
#include "tests/support/param_name.h"

namespace {

using e2e::LineBackend;
using e2e_fake::Refusal;

struct Case {
  const LineBackend* backend;
  const char* program;
  Refusal refusal;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.backend->name << " " << c.program << " " << c.refusal.what;
}

std::vector<Case> EveryCase() {
  std::vector<Case> cases;
  for (const LineBackend& b : e2e::LineBackends()) {
    for (const char* program : {"thermopanel", "marquee"}) {
      for (const Refusal& r : b.refusals) cases.push_back({&b, program, r});
    }
  }
  return cases;
}

class LineBackendRefusal : public ::testing::TestWithParam<Case> {};

TEST_P(LineBackendRefusal, OneLineWhyThenNotAvailable) {
  const Case& c = GetParam();
  e2e_fake::ExpectRefused(c.backend->fake, c.program, c.refusal, c.backend->uses);
}

INSTANTIATE_TEST_SUITE_P(EveryLineBackend, LineBackendRefusal, ::testing::ValuesIn(EveryCase()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.backend->name) + "_" + info.param.program +
                                  "_" + testsupport::ParamName(info.param.refusal.what);
                         });

}  // namespace
