// SPDX-License-Identifier: MIT
// The pending text of one number line, as the number reader keeps it: the
// same text whatever pieces the input arrives in, blanks as one, long
// numbers short, the rest up to the bound, the line end kept.
#include "console/pending_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/number_scanner.h"

namespace {

using console::kMaxPendingBytes;
using console::PendingLine;

struct Taken {
  std::string text;
  std::size_t consumed = 0;  // of the whole input
  bool done = false;
  bool dropped = false;
};

// Feeds input in pieces of `piece` bytes (the buffer as reads fill it),
// each piece appended to what the last call left, then with `ended` once
// it is all there.
Taken TakeInPieces(const std::string& input, std::size_t piece, bool ended) {
  PendingLine line;
  Taken t;
  std::string buffered;
  std::size_t given = 0;
  while (!t.done) {
    const bool all_given = given == input.size();
    if (!all_given) {
      const std::size_t n = std::min(piece, input.size() - given);
      buffered += input.substr(given, n);
      given += n;
    }
    const PendingLine::Step step = line.Take(buffered, all_given && ended);
    buffered.erase(0, step.consumed);
    t.consumed += step.consumed;
    t.done = step.done;
    if (all_given && !step.done && !ended) break;  // waits for more
  }
  t.text = line.text();
  t.dropped = line.dropped();
  return t;
}

TEST(PendingLine, TheSameTextWhateverPiecesTheLineComesIn) {
  const std::string big = "12345678901234567890123456789012345678901234567890123456789012345";
  struct Case {
    std::string input;
    std::string text;  // the pending text
    std::size_t consumed;
  };
  const std::vector<Case> cases = {
      {" 30  \t 5 \n2", " 30 5 \n", 10},
      {"30" + std::string(10000, ' ') + "x\n", "30 x\n", 10004},
      {"\t\v\f 7\n", "\t7\n", 6},
      {"+5 -.5 +.x -x .\n", "+5 -.5 +.x -x .\n", 16},
      {"1e+ 2e5e3 0x10\n", "1e+ 2e5e3 0x10\n", 15},
      {"a-1 30abc\n", "a-1 30abc\n", 10},
      {"CR LF\r\nk", "CR LF\r\n", 7},
      {"lone CR\rk", "lone CR\r", 8},
      // A number longer than 64 bytes becomes a short text of its value.
      {big + " 1\n", "12345678901234567890123456789012345678901234567890123456789012345e0 1\n",
       big.size() + 3},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, c.input.size()}) {
      const Taken t = TakeInPieces(c.input, piece, false);
      EXPECT_TRUE(t.done) << c.input << " in pieces of " << piece;
      EXPECT_EQ(t.text, c.text) << c.input << " in pieces of " << piece;
      EXPECT_EQ(t.consumed, c.consumed) << c.input << " in pieces of " << piece;
      EXPECT_FALSE(t.dropped);
    }
  }
  // The short text is worth the number itself.
  EXPECT_EQ(console::ScanNumber(TakeInPieces(big + "\n", 7, false).text, true).value,
            std::strtof(big.c_str(), nullptr));
}

TEST(PendingLine, WhatTheEndsDecide) {
  struct Case {
    std::string input;
    bool ended;  // nothing follows the input
    bool done;
    std::string text;
  };
  const Case cases[] = {
      {"30 +", false, false, "30 "},  // "+" may begin a number: it waits
      {"30 +", true, true, "30 +"},     {"30 -.", false, false, "30 "},
      {"30 -.5", true, true, "30 -.5"}, {"7\r", false, false, "7"},  // CR LF may be coming
      {"7\r", true, true, "7\r"},       {"", true, true, ""},
      {"8.25", true, true, "8.25"},
  };
  for (const Case& c : cases) {
    const Taken t = TakeInPieces(c.input, c.input.size() + 1, c.ended);
    EXPECT_EQ(t.done, c.done) << c.input;
    EXPECT_EQ(t.text, c.text) << c.input;
  }
}

TEST(PendingLine, PastTheBoundTheRestOfTheLineIsDroppedButItsEnd) {
  struct Case {
    std::string input;
    bool dropped;
    std::size_t text_size;  // the line end included
  };
  const std::string at_bound = "30 " + std::string(kMaxPendingBytes - 3, 'x');
  const Case cases[] = {
      {at_bound + "\n", false, kMaxPendingBytes + 1},
      {at_bound + "   \n", true, kMaxPendingBytes + 1},  // its one blank is past the bound
      {at_bound + "y 5\n", true, kMaxPendingBytes + 1},
      {at_bound + std::string(1000000, 'y') + "\r\n", true, kMaxPendingBytes + 2},
      {std::string(kMaxPendingBytes * 3, '\t') + at_bound + "\n", true, kMaxPendingBytes + 1},
  };
  for (const Case& c : cases) {
    const Taken t = TakeInPieces(c.input, 4096, false);
    EXPECT_TRUE(t.done);
    EXPECT_EQ(t.consumed, c.input.size()) << "the whole line is taken";
    EXPECT_EQ(t.dropped, c.dropped) << c.input.size();
    EXPECT_EQ(t.text.size(), c.text_size) << c.input.size();
    EXPECT_TRUE(t.text.back() == '\n') << "the line end is kept";
  }
}

}  // namespace
