// SPDX-License-Identifier: MIT
// Where a line of console input ends: at a LF, or at a CR that no LF follows.
// CR LF (Enter from a pipe or a file written on another system) is one line
// end, which ends at its LF.
#pragma once

#include <cstddef>
#include <string_view>

namespace console {

// true when text[i] ends a line, judged on text alone: a CR at the end of
// text ends the line.
inline bool EndsLineAt(std::string_view text, std::size_t i) {
  return text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
}

}  // namespace console
