// SPDX-License-Identifier: MIT
// Captures whose times come near the last of the 2^64 units of their
// timescale, where the DS1620's microseconds stop at their own last one:
// lptcheck still finishes, and judges the conversion time (750 ms) from the
// capture's own units.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "tests/lptcheck/capture.h"
#include "tests/lptcheck/lptcheck_run.h"
#include "tests/support/temp_dir.h"

namespace {

using lptcheck_test::Capture;
using lptcheck_test::RunLptcheck;

constexpr std::uint64_t kLastTime = std::numeric_limits<std::uint64_t>::max();

TEST(LptcheckFarTimes, ConversionsNearTheLastUnitEndAndAreJudged) {
  const struct {
    const char* name;
    const char* timescale;
    std::uint64_t begin;  // the start convert's /RST rise
    std::uint64_t d;      // its 8th CLK rise to the read's 8th CLK rise
    std::vector<std::string> violations;
  } kCases[] = {
      // 2^64 - 1 us is the last microsecond: the conversion would end past it.
      {"1 us, read 100 ms after a start 740 ms before the end",
       "1 us",
       kLastTime - 740000,
       100000,
       {"temperature read 100.000 ms after the conversion started, before it can have ended (up "
        "to 750 ms, tTC)"}},
      {"1 us, no read after a start 100 ms before the end", "1 us", kLastTime - 100000, 0, {}},
      // Past 184467440737 units of 100 s every time is beyond 2^64 us.
      {"100 s, read 20000 units after a start", "100 s", 184467440737, 20000, {}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    Capture c(k.timescale);
    c.LcdWrite(0, false, 0x38);  // the board seen from the start
    std::uint64_t start = 0;
    const std::uint64_t end = c.Ds1620(k.begin, 0xEE, 8, &start);
    if (k.d != 0) {
      c.Ds1620(start + k.d - 16000, 0xAA, 17);  // its 8th rise d after the start
    } else {
      c.LcdWrite(end + 1000, false, 0x0C);  // something after it
    }
    testsupport::TempDir dir{"lptcheck_far"};
    const std::string path = dir.File("far.vcd");
    std::ofstream(path) << c.Vcd();
    // The text report (its times are some 20 digits of seconds or more).
    const auto r = RunLptcheck({path});
    ASSERT_EQ(r.status, k.violations.empty() ? 0 : 1) << r.errors;
    const std::string kViolation = "VIOLATION ds1620: ";
    std::vector<std::string> found;
    int summaries = 0;
    for (const std::string& line : r.lines) {
      const std::size_t at = line.find(kViolation);
      if (at != std::string::npos) found.push_back(line.substr(at + kViolation.size()));
      const bool ttc_not_checked =
          line.find("not checked") != std::string::npos && line.find("(tTC)") != std::string::npos;
      EXPECT_FALSE(ttc_not_checked) << line;
      summaries += line.rfind("summary: ", 0) == 0;
    }
    EXPECT_EQ(found, k.violations);
    EXPECT_EQ(summaries, 1);
  }
}

}  // namespace
