// SPDX-License-Identifier: MIT
// Fuzzes the cgets line editor with arbitrary key codes and line limits.
//
// Checked after every code:
//   - what the editor tells the screen to do, applied to a model screen
//     line (echo appends, erase removes the last character), always leaves
//     exactly the stored text on the screen;
//   - the action is the one the cgets rules give, from a small model kept
//     here: Enter ends the line, Backspace/DEL and the left arrow (0 then
//     0x4B) erase, any other two-code key is ignored whole, and every other
//     code is stored and echoed while fewer than limit - 1 are stored;
//   - nothing happens after the line is complete.
//
// Input: byte 0 is the limit (0 to 255), the rest are the key codes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/line_editor.h"

namespace {

using Action = console::LineEditor::Action;

struct Model {
  std::size_t max_chars = 0;
  std::string text;
  bool after_zero = false;
  bool done = false;

  Action Feed(int code) {
    if (done) return Action::kNothing;
    if (after_zero) {
      after_zero = false;
      return code == 0x4B ? Erase() : Action::kNothing;
    }
    if (code == 0) {
      after_zero = true;
      return Action::kNothing;
    }
    if (code == '\r' || code == '\n') {
      done = true;
      return Action::kDone;
    }
    if (code == 0x08 || code == 0x7F) return Erase();
    if (text.size() == max_chars) return Action::kNothing;
    text.push_back(static_cast<char>(code));
    return Action::kEcho;
  }
  Action Erase() {
    if (text.empty()) return Action::kNothing;
    text.pop_back();
    return Action::kErase;
  }
};

[[noreturn]] void Fail(const char* what, std::size_t at, int code) {
  std::fprintf(stderr, "line editor: %s at code %zu (0x%02X)\n", what, at, code);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int limit = data[0];
  console::LineEditor editor(limit);
  Model model;
  model.max_chars = static_cast<std::size_t>(limit > 1 ? limit - 1 : 0);
  std::string screen;

  for (std::size_t i = 1; i < size; ++i) {
    const int code = data[i];
    const Action got = editor.Feed(code);
    const Action want = model.Feed(code);
    if (got != want) Fail("wrong action", i, code);
    switch (got) {
      case Action::kEcho:
        screen.push_back(editor.echo_char());
        break;
      case Action::kErase:
        if (screen.empty()) Fail("erase on an empty line", i, code);
        screen.pop_back();
        break;
      case Action::kDone:
      case Action::kNothing:
        break;
    }
    if (editor.text() != model.text) Fail("wrong text", i, code);
    if (screen != editor.text()) Fail("screen and text differ", i, code);
    if (editor.done() != model.done) Fail("wrong end of line", i, code);
    if (editor.text().size() > model.max_chars) Fail("more than limit - 1 characters", i, code);
  }
  return 0;
}
