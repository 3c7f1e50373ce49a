// SPDX-License-Identifier: MIT
// The streamed reader on files as they arrive in the wild: through a pipe in
// pieces of any size, cut anywhere (a truncated download, `head -c N`), with
// no line end after the last word. The answer is the one the whole file in
// memory gives, or, for a cut file, the part before the cut and one line
// naming where it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "lptcheck/check.h"
#include "tests/lptcheck/capture.h"
#include "tests/support/chunked_source.h"
#include "tests/support/temp_dir.h"

namespace {

using lptcheck::Event;
using lptcheck_test::Capture;
using lptcheck_test::Decode;
using lptcheck_test::Decoded;

// LCD writes (one with too short an E pulse), texts and a DS1620 read.
std::string ReferenceCapture() {
  Capture c("1 ns");
  std::uint64_t t = 1000;
  for (std::uint8_t b : {0x38, 0x0C, 0x06}) t = c.LcdWrite(t, false, b) + 40000;
  for (char ch : std::string("Hi!")) t = c.LcdWrite(t, true, static_cast<std::uint8_t>(ch)) + 40000;
  c.Set(t, "D", 0x41).Set(t + 1000, "E", 1).Set(t + 1300, "E", 0);
  c.Ds1620(t + 50000, 0xA1 | (0x032 << 8), 17);
  return c.Vcd();
}

std::string Describe(const Event& e) {
  return std::to_string(static_cast<int>(e.kind)) + " " + std::to_string(e.t) + " " + e.device +
         " " + e.name + " " + e.detail + " " + std::to_string(e.code) + " " +
         std::to_string(e.value);
}

// The events of a part of the file are the first events of the whole file;
// only the last may be a text that the cut shortened, and at its end a
// device whose pins the part never gave is listed as not checked.
void ExpectPrefixOf(const Decoded& cut, const Decoded& whole) {
  Decoded part = cut;
  while (!part.events.empty() && part.events.back().kind == Event::Kind::kNotChecked &&
         part.events.back().detail.find("never all had a level") != std::string::npos) {
    part.events.pop_back();
  }
  ASSERT_LE(part.events.size(), whole.events.size());
  for (std::size_t i = 0; i < part.events.size(); ++i) {
    const Event& p = part.events[i];
    const Event& w = whole.events[i];
    if (i + 1 == part.events.size() && p.kind == Event::Kind::kText) {
      EXPECT_EQ(w.detail.rfind(p.detail, 0), 0u) << Describe(p);
      EXPECT_EQ(p.t, w.t);
      continue;
    }
    EXPECT_EQ(Describe(p), Describe(w)) << "event " << i;
  }
}

TEST(LptcheckStreamedReader, PiecesOfAnySizeGiveTheAnswerOfTheWholeFile) {
  const std::string vcd = ReferenceCapture();
  const Decoded whole = Decode(vcd);
  ASSERT_TRUE(whole.ok) << whole.problem.what;
  ASSERT_EQ(whole.summary.violations, 1u);
  const std::vector<std::vector<std::size_t>> patterns = {
      {1}, {2}, {3}, {7, 1, 13}, {64}, {4095, 1}, {1, 2, 3, 5, 8, 13, 21, 34}};
  for (const auto& pattern : patterns) {
    SCOPED_TRACE(pattern.size() == 1 ? std::to_string(pattern[0]) : "mixed");
    testsupport::ChunkedSource source(vcd, pattern);
    const Decoded d = Decode(vcd, {}, {}, sim::kHd44780Below45V, &source);
    ASSERT_TRUE(d.ok) << d.problem.what;
    ASSERT_EQ(d.events.size(), whole.events.size());
    ExpectPrefixOf(d, whole);
    EXPECT_EQ(d.summary.end, whole.summary.end);
  }
}

// The buffer starts small and grows with the input: a capture of several
// megabytes read in large pieces, with words longer than the first reads
// (a 300 KiB comment word) and one word longer than 16 MiB, which is
// refused with one line whatever the pieces.
TEST(LptcheckStreamedReader, LongWordsAndLargeInputsAcrossTheBuffersGrowth) {
  const std::string capture = ReferenceCapture();
  const std::string kEnd = "$enddefinitions $end\n";
  const std::size_t body = capture.find(kEnd) + kEnd.size();
  std::string vcd = capture.substr(0, body) + "$comment " + std::string(300 << 10, 'w') + " $end\n";
  // The body again and again, each copy later than the last.
  std::uint64_t shift = 0;
  Capture later("1 ns");
  for (int i = 0; i < 4000; ++i) {
    std::uint64_t t = 1000 + shift;
    for (char ch : std::string("0123456789")) {
      t = later.LcdWrite(t, true, static_cast<std::uint8_t>(ch)) + 40000;
    }
    shift = t;
  }
  const std::string repeated = later.Vcd();
  vcd += repeated.substr(repeated.find(kEnd) + kEnd.size());
  ASSERT_GT(vcd.size(), 2u << 20);
  const Decoded whole = Decode(vcd);
  ASSERT_TRUE(whole.ok) << whole.problem.what;
  EXPECT_EQ(whole.summary.characters, 40000u);
  for (const std::vector<std::size_t>& pattern :
       std::vector<std::vector<std::size_t>>{{1 << 20}, {65536, 1}, {100000}}) {
    testsupport::ChunkedSource source(vcd, pattern);
    const Decoded d = Decode(vcd, {}, {}, sim::kHd44780Below45V, &source);
    ASSERT_TRUE(d.ok) << d.problem.what;
    EXPECT_EQ(d.events.size(), whole.events.size());
    EXPECT_EQ(d.summary.characters, 40000u);
  }
  const std::string huge = capture.substr(0, body) + "$comment " + std::string(17 << 20, 'w') +
                           " $end\n" + capture.substr(body);
  testsupport::ChunkedSource source(huge, {1 << 20});
  const Decoded refused = Decode(huge, {}, {}, sim::kHd44780Below45V, &source);
  ASSERT_FALSE(refused.ok);
  EXPECT_EQ(refused.problem.what, "a word longer than 16 MiB");
}

// Cut at every offset and read in pieces that shift with it: never a crash;
// a cut in the header says so; a cut in the changes gives what came before
// the cut, its summary, and "capture ends at #T in the middle of ..." with
// T a time stamp of the file, not after the cut. A cut at a line end or
// after a $end is a shorter file, read whole.
TEST(LptcheckStreamedReader, ACaptureCutAtEveryOffsetEndsWithADiagnosis) {
  const std::string vcd = ReferenceCapture();
  const Decoded whole = Decode(vcd);
  ASSERT_TRUE(whole.ok);
  const std::size_t body = vcd.find("$enddefinitions $end\n") + 20;
  for (std::size_t n = 0; n < vcd.size(); ++n) {
    SCOPED_TRACE(n);
    const std::string part = vcd.substr(0, n);
    testsupport::ChunkedSource source(part, {1 + n % 5, 1 + n % 17, 3});
    const Decoded d = Decode(part, {}, {}, sim::kHd44780Below45V, &source);
    if (n < body) {
      ASSERT_FALSE(d.ok);
      EXPECT_TRUE(d.problem.cut);
      EXPECT_EQ(d.problem.what.rfind("capture ends in the header", 0), 0u) << d.problem.what;
      continue;
    }
    ExpectPrefixOf(d, whole);
    if (d.ok) {
      const bool whole_word = part.back() == '\n' || part.back() == ' ' ||
                              part.compare(part.size() - 4, 4, "$end") == 0;
      EXPECT_TRUE(whole_word) << "a cut word was read as whole";
      continue;
    }
    ASSERT_TRUE(d.problem.cut) << d.problem.what;
    const std::string& what = d.problem.what;
    if (what.rfind("capture ends before its first time", 0) == 0) {
      // No time stamp whole: none, or only the cut last word.
      const std::size_t stamp = part.find("\n#", body - 1);
      EXPECT_TRUE(stamp == std::string::npos ||
                  part.find_first_of(" \n", stamp + 1) == std::string::npos)
          << what;
      continue;
    }
    ASSERT_EQ(what.rfind("capture ends at #", 0), 0u) << what;
    const std::string stamp = what.substr(16, what.find(' ', 16) - 16);
    EXPECT_NE(part.find("\n" + stamp + "\n"), std::string::npos) << what;
    EXPECT_NE(what.find(" in the middle of "), std::string::npos) << what;
    EXPECT_EQ(d.summary.end, std::stoull(stamp.substr(1))) << "checked up to " << stamp;
  }
}

// Scopes 5000 deep around the wires, read in 1- and 7-byte pieces: the
// wires are found by name at the bottom and a write decodes.
TEST(LptcheckStreamedReader, DeepScopesInSmallPieces) {
  const std::string flat = Capture("1 ns").Vcd();
  std::string open, close;
  for (int i = 0; i < 5000; ++i) {
    open += "$scope module level" + std::to_string(i) + " $end\n";
    close += "$upscope $end\n";
  }
  std::string vcd = flat;
  vcd.replace(vcd.find("$scope module lpt $end\n"), 23, open);
  vcd.replace(vcd.find("$upscope $end\n"), 14, close);
  vcd += "#1000\n1\"\nb01000001 %\n#1200\n1!\n#2000\n0!\n#9000\n";
  testsupport::ChunkedSource source(vcd, {1, 7});
  const Decoded d = Decode(vcd, {}, {}, sim::kHd44780Below45V, &source);
  ASSERT_TRUE(d.ok) << d.problem.what;
  ASSERT_EQ(d.summary.characters, 1u);
  EXPECT_EQ(d.summary.lines[0][0], 'A');
}

TEST(LptcheckStreamedReader, ALastWordWithoutALineEndIsNotTakenAsWhole) {
  const struct {
    const char* name;
    std::string tail;
    bool ok;
    const char* says;
  } kCases[] = {
      {"a closing $end", "#5\n$dumpoff x! $end", true, ""},
      {"a time stamp", "#5\n1!\n#12", false, "capture ends at #5 in the middle of a time stamp"},
      {"a value change", "#5\n1!\n#9\n0!", false,
       "capture ends at #9 in the middle of a value change"},
      {"a vector without its identifier", "#5\nb101 ", false,
       "capture ends at #5 in the middle of a vector value change"},
      {"$dumpvars never closed", "#5\n$dumpvars\n1!\n", false,
       "capture ends at #5 in the middle of $dumpvars"},
  };
  Capture c("1 ns");
  const std::string head = c.Vcd();
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    const Decoded d = Decode(head + k.tail);
    EXPECT_EQ(d.ok, k.ok) << d.problem.what;
    if (!k.ok) {
      EXPECT_TRUE(d.problem.cut);
      EXPECT_EQ(d.problem.what.rfind(k.says, 0), 0u) << d.problem.what;
    }
  }
}

// Some 4 MB of changes, vectors among them, through a real pipe in uneven
// writes and from the file: lptcheck prints the same, byte for byte.
TEST(LptcheckStreamedReader, APipeGivesTheSameAnswerAsTheFile) {
  Capture c("1 ns");
  std::uint64_t t = 1000;
  for (int i = 0; i < 80000; ++i) {
    t = c.LcdWrite(t, true, static_cast<std::uint8_t>('A' + i % 26)) + 40000;
  }
  const std::string vcd = c.Vcd();
  ASSERT_GT(vcd.size(), 3u << 20);
  const testsupport::TempDir dir("lptcheck-pipe");
  ASSERT_FALSE(dir.path().empty());
  const std::string file = dir.File("capture.vcd");
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, vcd.data(), vcd.size()), static_cast<ssize_t>(vcd.size()));
  auto run = [](int in) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    lptcheck::Options o;
    o.file = "capture";
    const int status = lptcheck::Check(in, o, out, err);
    std::string text;
    std::rewind(out);
    for (int ch; (ch = std::fgetc(out)) != EOF;) text += static_cast<char>(ch);
    std::rewind(err);
    for (int ch; (ch = std::fgetc(err)) != EOF;) text += static_cast<char>(ch);
    std::fclose(out);
    std::fclose(err);
    return std::to_string(status) + "\n" + text;
  };
  lseek(fd, 0, SEEK_SET);
  const std::string from_file = run(fd);
  close(fd);

  // Should the reader stop early and close its end, the writer gets EPIPE
  // and ends instead of this process ending on SIGPIPE.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &before), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    std::size_t done = 0;
    for (std::size_t n = 1; done < vcd.size(); n = n * 7 % 65521 + 1) {
      const ssize_t w = write(fds[1], vcd.data() + done, std::min(n, vcd.size() - done));
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    close(fds[1]);
  });
  const std::string from_pipe = run(fds[0]);
  close(fds[0]);  // a writer still blocked on a full pipe now gets EPIPE
  writer.join();
  sigaction(SIGPIPE, &before, nullptr);
  EXPECT_EQ(from_file.substr(0, 2), "0\n") << from_file.substr(0, 300);
  EXPECT_TRUE(from_pipe == from_file) << from_pipe.substr(0, 300);
}

}  // namespace
