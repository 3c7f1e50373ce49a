// SPDX-License-Identifier: MIT
// A capture as sigrok-cli writes it for a 16-channel analyser at 24 MHz: its
// samples made here as raw 16-bit words and turned into VCD by sigrok-cli
// itself (channels named 0-15, timescale 100 ps, times rounded to it, the
// rate in a comment). At one sample in 41.7 ns this capture's LCD
// intervals are all decided: a 208 ns E pulse is broken, an 833 ns one
// held, none left unchecked (minimums under a sample, such as the 10 ns
// data hold, could not be, had an interval come near them).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/lptcheck/lptcheck_run.h"
#include "tests/support/pipe_session.h"
#include "tests/support/temp_dir.h"

namespace {

using lptcheck_test::Of;
using lptcheck_test::Text;

constexpr std::uint16_t kE = 1 << 8, kRs = 1 << 9, kClk = 1 << 11;  // on channels 8-11
constexpr double kRateHz = 24e6;

// Samples holding `word` from `from` on.
void Hold(std::vector<std::uint16_t>* s, std::size_t from, std::uint16_t word) {
  if (s->size() < from) s->resize(from, s->empty() ? kClk : s->back());
  s->resize(from);
  s->push_back(word);
}

TEST(LptcheckSigrok, TwentyFourMegahertzCaptureDecidesItsLcdIntervals) {
  const std::string sigrok = lptcheck_test::FindOnPath("sigrok-cli");
  if (sigrok.empty()) GTEST_SKIP() << "sigrok-cli is not installed (apt-get install sigrok-cli)";
  testsupport::TempDir dir("lptcheck_sigrok");
  // 'A' written with E high for 20 samples (833 ns), then 'B' 80 us later
  // with E high for 5 samples (208 ns).
  std::vector<std::uint16_t> s;
  Hold(&s, 100, kClk | kRs | 'A');
  Hold(&s, 110, kClk | kRs | 'A' | kE);
  Hold(&s, 130, kClk | kRs | 'A');
  Hold(&s, 2000, kClk | kRs | 'B');
  Hold(&s, 2010, kClk | kRs | 'B' | kE);
  Hold(&s, 2015, kClk | kRs | 'B');
  Hold(&s, 3000, kClk | kRs | 'B');
  {
    std::ofstream raw(dir.File("raw.bin"), std::ios::binary);
    for (std::uint16_t w : s) raw.put(static_cast<char>(w & 0xFF)).put(static_cast<char>(w >> 8));
  }
  testsupport::PipeSession::Options o;
  o.args = {"-I", "binary:samplerate=24000000:numchannels=16",
            "-i", dir.File("raw.bin"),
            "-O", "vcd",
            "-o", dir.File("capture.vcd")};
  testsupport::PipeSession p(sigrok, o);
  p.CloseInput();
  const int status = p.WaitExit(lptcheck_test::kWait);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << p.Errors();

  const auto r = lptcheck_test::RunLptcheck(
      {"--json", "--map", "E=8,RS_DQ=9,RST=10,CLK=11,D0=0,D1=1,D2=2,D3=3,D4=4,D5=5,D6=6,D7=7",
       dir.File("capture.vcd")});
  EXPECT_EQ(r.status, 1) << r.errors;
  const auto violations = Of(r, "violation");
  ASSERT_EQ(violations.size(), 1u);
  EXPECT_EQ(Text((*violations[0])["rule"]), "E pulse of 208.3 ns, shorter than 450 ns");
  // E fell at sample 2015; sigrok dates it to its 100 ps timescale.
  const double fell_ps = 2015 * 1e12 / kRateHz;
  EXPECT_NEAR(static_cast<double>((*violations[0])["t_ps"].number), fell_ps, 100);
  EXPECT_TRUE(Of(r, "not_checked").empty());
  const auto texts = Of(r, "text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Text((*texts[0])["text"]), "AB");
}

}  // namespace
