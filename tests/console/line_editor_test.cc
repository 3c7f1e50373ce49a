// SPDX-License-Identifier: MIT
// cgets' editing rules on sequences of key codes as getch gives them: what is
// stored, and what the screen shows after the echo and erase actions.
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = console::LineEditor::Action;

// The screen is a log of what would be written, not the final picture: abc and one Backspace leave
// "abc\b \b" here, while the text is "ab".
struct Result {
  std::string text;
  std::string screen;  // echoed characters, with "\b \b" for each erase
  bool done;
};

// Codes are fed to the end even after Enter, so a case can show that later ones change nothing.
Result Edit(int limit, const std::vector<int>& codes) {
  console::LineEditor editor(limit);
  Result r{"", "", false};
  for (int code : codes) {
    switch (editor.Feed(code)) {
      case Action::kEcho:
        r.screen += editor.echo_char();
        break;
      case Action::kErase:
        r.screen += "\b \b";
        break;
      case Action::kDone:
        r.done = true;
        break;
      case Action::kNothing:
        break;
    }
  }
  r.text = editor.text();
  // The editor's own state must agree with the actions it returned, whether or not Enter came.
  EXPECT_EQ(editor.done(), r.done);
  return r;
}

// Where char is signed, a byte from 0x80 up would turn into a negative code, so the 8-bit case
// lists its codes as numbers instead.
std::vector<int> Codes(const std::string& s) {
  return std::vector<int>(s.begin(), s.end());
}

// These are second codes, meaningful only after a 0; alone, 0x48 is the letter H.
constexpr int kUp = 0x48, kLeft = 0x4B, kDelete = 0x53, kF1 = 0x3B;

struct Case {
  const char* what;
  int limit;
  std::vector<int> codes;
  Result want;
};

// The limit counts one place more than the text may fill, so 3 keeps two characters. With limit 3,
// abc stores ab and drops c without echo; Backspace then removes b, d takes its place and e is
// dropped, which leaves "ad".
TEST(LineEditor, Rules) {
  const std::vector<Case> cases = {
      {"typed and ended by CR", 41, Codes("hello\r"), {"hello", "hello", true}},
      {"ended by LF", 41, Codes("hi\n"), {"hi", "hi", true}},
      {"empty line", 41, Codes("\r"), {"", "", true}},
      {"Backspace 0x08", 41, Codes("abc\x08\r"), {"ab", "abc\b \b", true}},
      {"Backspace 0x7F",
       41,
       Codes("abc\x7f\x7f"
             "d\r"),
       {"ad", "abc\b \b\b \bd", true}},
      {"left arrow erases", 41, {'a', 'b', 0, kLeft, '\r'}, {"a", "ab\b \b", true}},
      {"erase on an empty line does nothing",
       41,
       {0x08, 0x7F, 0, kLeft, 'x', '\r'},
       {"x", "x", true}},
      {"other function keys ignored, both codes",
       41,
       {'a', 0, kUp, 0, kDelete, 0, kF1, 'b', '\r'},
       {"ab", "ab", true}},
      {"a scan code equal to Enter or a letter is still ignored",
       41,
       {0, '\r', 0, 'x', 0, 0x08, '\r'},
       {"", "", true}},
      {"control characters stored and echoed",
       41,
       {0x01, '\t', 0x1B, 0x07, '\r'},
       {"\x01\t\x1b\x07", "\x01\t\x1b\x07", true}},
      {"8-bit characters", 41, {0xE9, 0xFF, '\r'}, {"\xe9\xff", "\xe9\xff", true}},
      {"limit 3 keeps 2, ignores the rest silently", 41 - 38, Codes("abcd\r"), {"ab", "ab", true}},
      {"room again after an erase",
       3,
       Codes("abc\x08"
             "de\r"),
       {"ad", "ab\b \bd", true}},
      {"limit 1 keeps nothing", 1, Codes("ab\r"), {"", "", true}},
      {"limit 0 keeps nothing", 0, Codes("ab\r"), {"", "", true}},
      {"nothing after Enter", 41, Codes("a\rb\x08"), {"a", "a", true}},
      {"not done without Enter", 41, Codes("abc"), {"abc", "abc", false}},
  };
  for (const Case& c : cases) {
    const Result got = Edit(c.limit, c.codes);
    EXPECT_EQ(got.text, c.want.text) << c.what;
    EXPECT_EQ(got.screen, c.want.screen) << c.what;
    EXPECT_EQ(got.done, c.want.done) << c.what;
  }
}

// The ten characters too many must be missing from the screen as well as from the text, or the
// user would see input that was not stored.
TEST(LineEditor, FortyOfFortyOne) {
  const Result r = Edit(41, Codes(std::string(50, 'x') + "\r"));
  EXPECT_EQ(r.text, std::string(40, 'x'));
  EXPECT_EQ(r.screen, std::string(40, 'x'));
}

// Of 300 characters 254 are kept, one fewer than the limit, and the line feed after the ignored
// ones is still accepted.
TEST(LineEditor, LargestLimit) {
  const Result r = Edit(255, Codes(std::string(300, 'y') + "\n"));
  EXPECT_EQ(r.text.size(), 254u);
}

}  // namespace
