// SPDX-License-Identifier: MIT
// The line editor behind cgets(): fed one key code at a time, as getch()
// returns them, it says what to show. Pure; the console does the echo.
//
//   - Enter (CR or LF) ends the line; it is neither echoed nor stored.
//   - Backspace (0x08 or 0x7F) and the left-arrow key (0, then 0x4B) remove
//     the last character; the screen erases it with "\b \b". On an empty line
//     nothing happens.
//   - Every other function or cursor key (0, then any other code) is ignored,
//     both of its codes.
//   - Every other code, control characters included, is stored and echoed,
//     until limit - 1 characters are stored; further ones are ignored without
//     a sound.
#pragma once

#include <string>

namespace console {

class LineEditor {
 public:
  enum class Action {
    kNothing,  // the key changed nothing on screen
    kEcho,     // show echo_char at the cursor
    kErase,    // erase the character left of the cursor
    kDone,     // the line is complete
  };

  // limit: the line limit L of cgets (buf[0]); at most L - 1 characters are
  // kept, none when L is 0 or 1.
  explicit LineEditor(int limit);

  // Feeds the next key code (0 to 255). After kDone, further codes are
  // ignored.
  Action Feed(int code);

  // The character to show after kEcho.
  char echo_char() const { return echo_char_; }
  const std::string& text() const { return text_; }
  bool done() const { return done_; }

 private:
  std::size_t max_chars_;
  std::string text_;
  bool after_zero_ = false;  // the previous code was the 0 of a two-code key
  bool done_ = false;
  char echo_char_ = 0;
};

}  // namespace console
