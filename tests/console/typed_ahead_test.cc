// SPDX-License-Identifier: MIT
// The line editing and the echo given to keys typed ahead of a number entry.
#include "console/typed_ahead.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pairs raw typed bytes with the edited front line expected from them; the name labels a failing
// row.
struct EditCase {
  const char* name;
  std::string typed;
  // Counts raw bytes used up, erased and erasing keys included, so it can exceed the text's
  // length.
  std::size_t consumed;
  std::string text;
};

TEST(TypedAhead, EditsTheFrontLineAsTheSystemWould) {
  // In the DEL and BS row, x, 2 and 1 are erased in turn; nine bytes through the CR leave "30\r",
  // and the final 2 waits. Its literal is split because \x7f30 would read as one hex escape.
  const EditCase cases[] = {
      {"nothing typed", "", 0, ""},
      {"no line end yet", "ab", 2, "ab"},
      {"Backspace on an empty line", "\x7f", 1, ""},
      {"DEL and BS both erase",
       "12x\x7f\x08\x7f"
       "30\r2",
       9, "30\r"},
      {"Ctrl-U kills the line so far", "4\x15-5\r", 5, "-5\r"},
      {"stops after a LF", "1\n2\x7f", 2, "1\n"},
      {"a line end is not erased across", "7\r\x7f", 2, "7\r"},
      {"control characters are kept", "\x01\t9", 3, "\x01\t9"},
  };
  for (const EditCase& c : cases) {
    const console::EditedLine edited = console::EditTypedAhead(c.typed);
    EXPECT_EQ(edited.consumed, c.consumed) << c.name;
    EXPECT_EQ(edited.text, c.text) << c.name;
  }
}

struct EchoCase {
  std::string typed;
  std::string echo;
};

// A CR LF pair echoes one newline, so "\r\r\n\n" gives three: CR, CR LF, LF. DEL is dropped
// without erasing the b before it, and bytes above 0x7F pass through.
TEST(TypedAhead, EchoShowsPrintablesAndOneLineEndPerLine) {
  const EchoCase cases[] = {
      {"", ""},
      {"-40\r", "-40\n"},
      {"5\r\n", "5\n"},
      {"\r\r\n\n", "\n\n\n"},
      {"a\x01\tb\x7f\x1b", "ab"},
      {"\xc3\xa9", "\xc3\xa9"},
  };
  for (const EchoCase& c : cases) {
    EXPECT_EQ(console::EchoOfTypedAhead(c.typed), c.echo)
        << "typed: " << ::testing::PrintToString(c.typed);
  }
}

}  // namespace
