// SPDX-License-Identifier: MIT
// Keys typed ahead of a number entry: read in key mode, where a terminal
// neither echoes nor edits. Before the number reader takes them as a line
// they get what the system gives a line in line mode, its editing and its
// echo. Pure; the number reader applies them to the input buffer and the
// screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

struct EditedLine {
  std::size_t consumed = 0;  // bytes of the typed text edited
  std::string text;          // what the editing left of them
};

// The system's line editing on the front line of typed: Backspace (DEL or
// BS) erases the character before it, Ctrl-U the line so far. It stops after
// the first line end (CR or LF), kept in text: what follows may be keys.
EditedLine EditTypedAhead(std::string_view typed);

// What the system's echo shows for typed: printable characters as they are,
// each line end as "\n" (line_end.h), other control characters nothing.
std::string EchoOfTypedAhead(std::string_view typed);

}  // namespace console
