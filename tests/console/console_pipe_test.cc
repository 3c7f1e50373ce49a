// SPDX-License-Identifier: MIT
// The console on standard input when it is a pipe: keys and lines are taken
// in order from the one stream, and no read swallows what belongs to the
// other reader, however the bytes are split across reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/key_stream.h"
#include "tests/console/scan_checks.h"
#include "tests/support/scripted_keys.h"

namespace {

using consoletest::ReadsNoNumber;
using consoletest::ReadsNumber;

// Puts a pipe on standard input for one test; the test writes its end.
class ConsolePipe : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    saved_stdin_ = dup(STDIN_FILENO);
    ASSERT_GE(saved_stdin_, 0);
    ASSERT_EQ(dup2(fds[0], STDIN_FILENO), STDIN_FILENO);
    close(fds[0]);
    writer_ = fds[1];
    console::SetKeyStream(console::MakeStdinKeyStream());
  }
  void TearDown() override {
    CloseWriter();
    console::SetKeyStream(std::make_unique<testsupport::ScriptedKeys>());
    dup2(saved_stdin_, STDIN_FILENO);
    close(saved_stdin_);
  }
  void Write(const std::string& bytes) {
    ASSERT_EQ(write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseWriter() {
    if (writer_ >= 0) close(writer_);
    writer_ = -1;
  }
  // The whole input, then its end.
  void Send(const std::string& bytes) {
    Write(bytes);
    CloseWriter();
  }

  int saved_stdin_ = -1;
  int writer_ = -1;
};

TEST_F(ConsolePipe, NumberThenKeysInOrder) {
  Send("25\n1\x1b[A");
  ASSERT_TRUE(ReadsNumber(25.0f));
  EXPECT_EQ(getch(), '1');
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), 0x48);
  EXPECT_NE(kbhit(), 0) << "the end of input reads as a key";
  EXPECT_EQ(getch(), '0');
  EXPECT_EQ(getch(), '0');
  EXPECT_TRUE(ReadsNoNumber(EOF));
}

TEST_F(ConsolePipe, TwoNumbersOnOneLineAndKeysAfterIt) {
  Send("1-12.5 13\n2");
  EXPECT_EQ(getch(), '1');
  ASSERT_TRUE(ReadsNumber(-12.5f));
  EXPECT_EQ(getch(), '2') << "the key after the line, not the rest of the line";
  ASSERT_TRUE(ReadsNumber(13.0f));
  EXPECT_EQ(getch(), '0');
}

TEST_F(ConsolePipe, KbhitDoesNotWaitOnAnOpenEmptyPipe) {
  EXPECT_EQ(kbhit(), 0);
  Write("k");
  EXPECT_NE(kbhit(), 0);
  EXPECT_NE(kbhit(), 0);
  EXPECT_EQ(getch(), 'k');
  EXPECT_EQ(kbhit(), 0);
  CloseWriter();
  EXPECT_NE(kbhit(), 0);
  EXPECT_EQ(getch(), '0');
}

TEST_F(ConsolePipe, RefusedEntryDiscardedWithItsCrLf) {
  Send("abc\r\n7\r\nq");
  EXPECT_TRUE(ReadsNoNumber(0));
  console::DiscardPendingLine();
  ASSERT_TRUE(ReadsNumber(7.0f));
  console::DiscardPendingLine();
  EXPECT_EQ(getch(), 'q');
}

TEST_F(ConsolePipe, CgetsLineThenKeys) {
  Send("Hello world\r\n3");
  char buf[43] = {41};
  ::testing::internal::CaptureStdout();
  const std::string text = cgets(buf);
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Hello world");
  EXPECT_EQ(text, "Hello world");
  EXPECT_EQ(buf[1], 11);
  EXPECT_EQ(getch(), '3');
}

// Many lines and keys, written while the console reads, so that numbers,
// lines and keys are split across reads in every way the pipe allows.
TEST_F(ConsolePipe, LongInterleavedSession) {
  constexpr int kRounds = 20000;
  std::thread writer([this] {
    std::string all;
    for (int i = 0; i < kRounds; ++i) {
      all += std::to_string(i) + " " + std::to_string(-i) + "\n";
      all += static_cast<char>('a' + i % 26);
      if (i % 7 == 0) all += "\x1b[B";
    }
    std::size_t done = 0;
    while (done < all.size()) {
      const std::size_t chunk = std::min<std::size_t>(all.size() - done, 1 + (done * 7919) % 5000);
      const ssize_t n = write(writer_, all.data() + done, chunk);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    CloseWriter();
  });
  for (int i = 0; i < kRounds; ++i) {
    ASSERT_TRUE(ReadsNumber(static_cast<float>(i))) << i;
    ASSERT_EQ(getch(), 'a' + i % 26) << i;
    if (i % 7 == 0) {
      ASSERT_EQ(getch(), 0) << i;
      ASSERT_EQ(getch(), 0x50) << i;
    }
    ASSERT_TRUE(ReadsNumber(static_cast<float>(-i))) << i;
    console::DiscardPendingLine();
  }
  writer.join();
  EXPECT_EQ(getch(), '0');
}

}  // namespace
