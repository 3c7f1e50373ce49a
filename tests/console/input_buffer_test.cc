// SPDX-License-Identifier: MIT
// The input buffer against a plain string as its model: whatever is read and
// taken, in whatever amounts, the buffer holds what the model holds, also
// across the drops of taken bytes; and it never holds more than was read.
#include "console/input_buffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/stream_mode.h"
#include "tests/support/scripted_keys.h"

namespace {

TEST(InputBuffer, HoldsWhatWasReadAndNotTaken) {
  std::string all;
  std::mt19937 random(17);
  for (int i = 0; i < 200000; ++i) all.push_back(static_cast<char>('a' + random() % 26));
  testsupport::ScriptedKeys keys;
  keys.At(0, all);
  console::StreamMode mode(keys);
  console::InputBuffer buffer(keys, mode);

  std::size_t read = 0;
  std::size_t taken = 0;
  std::size_t largest = 0;
  while (taken < all.size()) {
    if (buffer.bytes().size() < 10 && read < all.size()) {
      ASSERT_TRUE(buffer.Fill(0));
      read = all.size() - keys.unread();
    }
    const std::size_t n = std::min<std::size_t>(1 + random() % 7, buffer.bytes().size());
    buffer.TakeFront(n);
    taken += n;
    ASSERT_EQ(buffer.bytes(), std::string_view(all).substr(taken, read - taken)) << "at " << taken;
    largest = std::max(largest, buffer.bytes().size());
  }
  EXPECT_TRUE(buffer.empty());
  EXPECT_LE(largest, 4096u + 10u) << "read more than one chunk ahead";
}

struct TerminalKeys : testsupport::ScriptedKeys {
  bool IsTerminal() const override { return true; }
};

// Keys typed in key mode on a terminal, most taken as keys, the rest edited
// as the system would have: the edit applies to what is left, not to the
// taken bytes still held before it.
TEST(InputBuffer, ReplacingTheUnechoedFrontAfterTakes) {
  TerminalKeys keys;
  keys.At(0, std::string(5000, 'k') + "12\b3\n");
  console::StreamMode mode(keys);
  mode.Use(console::StreamMode::Mode::kKeys);
  console::InputBuffer buffer(keys, mode);
  ASSERT_TRUE(buffer.Fill(0));
  ASSERT_TRUE(buffer.Fill(0));
  buffer.TakeFront(5000);
  ASSERT_EQ(buffer.unechoed(), 5u);
  buffer.ReplaceUnechoedFront(4, "13");
  EXPECT_EQ(buffer.bytes(), "13\n");
  EXPECT_EQ(buffer.unechoed(), 3u);
}

}  // namespace
