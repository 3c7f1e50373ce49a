// SPDX-License-Identifier: MIT
#include "console/terminal_caps.h"

#include <fcntl.h>
#include <term.h>  // after the standard headers: it defines macros such as `columns`
#include <unistd.h>

#include <cstdlib>

namespace console {
namespace {

// A string capability of the entry set up last, padding dropped; "" when the
// entry lacks it.
std::string StringCap(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  std::string out;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {  // "$<5>", "$<5*/>": a delay
      const char* end = p + 2;
      while (*end != '\0' && *end != '>') ++end;
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

}  // namespace

TerminalCaps TerminalCaps::For(const char* term) {
  TerminalCaps caps;
  if (term == nullptr || *term == '\0') {
    caps.description_ = "TERM is not set";
    return caps;
  }
  caps.term_ = term;
  caps.description_ = std::string("TERM=") + term;
  // setupterm looks at the descriptor only for its size and speed; /dev/null
  // keeps it away from the real terminal. The entry it makes is read and
  // dropped again, leaving whatever was current before.
  const int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  TERMINAL* before = cur_term;
  int status = 0;
  if (setupterm(term, fd, &status) == 0) {  // OK
    caps.known_ = true;
    caps.clear_ = StringCap("clear");
    caps.save_ = StringCap("sc");
    caps.restore_ = StringCap("rc");
    caps.cursor_address_ = StringCap("cup");
    TERMINAL* made = cur_term;
    set_curterm(before);
    del_curterm(made);
  } else {
    caps.description_ += " has no terminfo entry";
  }
  if (fd >= 0) close(fd);
  return caps;
}

const TerminalCaps& TerminalCaps::FromEnvironment() {
  static TerminalCaps current;
  static bool looked = false;
  static bool was_set = false;
  const char* term = std::getenv("TERM");
  if (!looked || (term != nullptr) != was_set || (term != nullptr && current.term_ != term)) {
    current = For(term);
    looked = true;
    was_set = term != nullptr;
  }
  return current;
}

std::string TerminalCaps::MoveTo(int row, int col) const {
  if (cursor_address_.empty()) return "";
  const char* out = tiparm(cursor_address_.c_str(), row, col);
  return out != nullptr ? out : "";
}

}  // namespace console
