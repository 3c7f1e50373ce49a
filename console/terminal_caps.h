// SPDX-License-Identifier: MIT
// What the terminal named by TERM can do, from its terminfo entry (read
// through libtinfo), rather than taking every terminal for an xterm: the
// strings that clear the screen, save and restore the cursor and move it to
// a cell. A TERM that is unset, empty or names no entry, and an entry
// without a capability, leave that string empty; `dumb` has none of them.
// Padding in an entry ("$<5>") is dropped: no terminal these programs run on
// needs the delay.
#pragma once

#include <string>

namespace console {

class TerminalCaps {
 public:
  // The entry for term (nullptr or "": none).
  static TerminalCaps For(const char* term);

  // The entry named by TERM now; looked up again only when TERM changes.
  static const TerminalCaps& FromEnvironment();

  // What the terminal was found as, for messages: "TERM=vt52", "TERM is not
  // set", "TERM=xyz has no terminfo entry".
  const std::string& description() const { return description_; }

  bool known() const { return known_; }
  // Cursor addressing with the cursor saved and restored around it: what a
  // picture drawn beside the program's own text needs.
  bool CanDrawBeside() const {
    return !cursor_address_.empty() && !save_.empty() && !restore_.empty();
  }
  bool CanAddress() const { return !cursor_address_.empty(); }

  const std::string& clear() const { return clear_; }  // home and erase the screen
  const std::string& save_cursor() const { return save_; }
  const std::string& restore_cursor() const { return restore_; }
  // The cursor to row, col (0-based); "" when the terminal cannot.
  std::string MoveTo(int row, int col) const;

 private:
  std::string term_;
  std::string description_;
  bool known_ = false;
  std::string clear_;
  std::string save_;
  std::string restore_;
  std::string cursor_address_;  // the entry's parameterised string
};

}  // namespace console
