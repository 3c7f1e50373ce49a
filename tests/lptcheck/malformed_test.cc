// SPDX-License-Identifier: MIT
// Files lptcheck cannot take: each kind of damage once, with the line it is
// found on and what it says; and the reader's words through a descriptor
// are the same as from memory, whatever the block boundaries cut.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "lptcheck/vcd_tokens.h"
#include "tests/lptcheck/capture.h"

namespace {

using lptcheck_test::Decode;

// Lines 1-8: a header with every signal; line 9: $enddefinitions.
const std::string kHeader =
    "$timescale 1 us $end\n"
    "$scope module lpt $end\n"
    "$var wire 1 ! E $end\n"
    "$var wire 1 \" RS_DQ $end\n"
    "$var wire 1 # RST $end\n"
    "$var wire 1 $ CLK $end\n"
    "$var wire 8 % D [7:0] $end\n"
    "$upscope $end\n"
    "$enddefinitions $end\n";

TEST(LptcheckMalformed, EachDamageIsNamedWithItsLine) {
  const struct {
    const char* name;
    std::string vcd;
    std::uint64_t line;
    const char* says;
  } kCases[] = {
      {"truncated inside a declaration", kHeader.substr(0, 70), 4,
       "truncated: a $var without its type"},
      {"no $enddefinitions", kHeader.substr(0, kHeader.rfind("$enddef")), 8,
       "truncated: no $enddefinitions"},
      {"unknown identifier", kHeader + "#0\n0! 0\" 0# 1$ b0 %\n#5\n1?\n", 13,
       "unknown identifier '?'"},
      {"time going back", kHeader + "#0\n0!\n#20\n1!\n#10\n0!\n", 14,
       "time goes back from #20 to #10"},
      // E, RS_DQ and D0-D7 without CLK were refused once; they make an LCD
      // capture now (capture_kinds.h). Without RS nothing is left.
      {"a missing signal",
       "$timescale 1 us $end\n$var wire 1 ! E $end\n"
       "$var wire 1 # RST $end\n$var wire 8 % D [7:0] $end\n$enddefinitions $end\n",
       5, "no signal for RS"},
      {"a timescale of 3 ns", "$timescale 3 ns $end\n" + kHeader.substr(21), 1,
       "timescale '3ns' is not 1, 10 or 100"},
      {"a value without identifier", kHeader + "#0\n1\n", 11, "value change '1' has no identifier"},
      {"a vector digit", kHeader + "#0\nb10201 %\n", 11, "has a digit other than 0 1 x z"},
      {"a word that is no change", kHeader + "#0\nhello\n", 11, "'hello' is no value change"},
      {"a comment never closed", kHeader + "#0\n$comment lost\n", 11, "no $end to $comment"},
      {"a time that is no number", kHeader + "#1x\n", 10, "time '#1x' is no number"},
      {"a time beyond 64 bits", kHeader + "#18446744073709551616\n", 10,
       "time #18446744073709551616 is beyond 2^64 units of the timescale"},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    const auto d = Decode(k.vcd);
    ASSERT_FALSE(d.ok);
    EXPECT_FALSE(d.problem.unreadable);
    EXPECT_EQ(d.problem.line, k.line);
    EXPECT_NE(d.problem.what.find(k.says), std::string::npos) << d.problem.what;
  }
}

TEST(LptcheckMalformed, AWellFormedFileWithEveryKindOfValueIsRead) {
  const std::string vcd = "$date today $end\n$version x $end\n$comment c $end\n" + kHeader +
                          "#0\n$dumpvars\n0! 0\" 0# 1$ bx %\n$end\n$comment in the body $end\n"
                          "#3 b1 % z! x\"\n$dumpoff x! x\" x# x$ bx % $end\n#4 $dumpon 0! $end\n"
                          "#5 r1.5 !\n";
  const auto d = Decode(vcd);
  ASSERT_TRUE(d.ok) << d.problem.line << ": " << d.problem.what;
  EXPECT_EQ(d.summary.end, 5u);
}

std::vector<std::pair<std::string, std::uint64_t>> Words(lptcheck::VcdTokens& t) {
  std::vector<std::pair<std::string, std::uint64_t>> out;
  std::string_view w;
  while (t.Next(&w)) out.emplace_back(std::string(w), t.line());
  return out;
}

// Some 3 MB of words of every length and every kind of white space, fed
// through a pipe in uneven writes: the same words on the same lines as from
// memory.
TEST(LptcheckMalformed, WordsThroughAPipeEqualWordsFromMemory) {
  std::string text;
  for (int i = 0; text.size() < (3u << 20); ++i) {
    text += std::string(static_cast<std::size_t>(1 + i % 37), static_cast<char>('a' + i % 26));
    text += " \t\n\r"[i % 4];
    if (i % 1000 == 0) text += std::string(70000, 'w') + "\n";  // longer than a pipe's buffer
  }
  lptcheck::VcdTokens from_memory{std::string_view(text)};
  const auto expected = Words(from_memory);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    std::size_t done = 0;
    for (std::size_t n = 1; done < text.size(); n = n * 7 % 65521 + 1) {
      const std::size_t chunk = std::min(n, text.size() - done);
      const ssize_t w = write(fds[1], text.data() + done, chunk);
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    close(fds[1]);
  });
  lptcheck::VcdTokens from_pipe(fds[0]);
  const auto got = Words(from_pipe);
  writer.join();
  close(fds[0]);
  EXPECT_TRUE(from_pipe.error().empty()) << from_pipe.error();
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected);
  EXPECT_EQ(from_pipe.bytes(), text.size());
}

}  // namespace
