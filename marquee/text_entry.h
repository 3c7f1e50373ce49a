// SPDX-License-Identifier: MIT
// Reading a new display text at the console.
#pragma once

#include <cstddef>

// The display memory holds 40 characters per line, and so does the text.
constexpr std::size_t kMaxTextLength = 40;

// Prints the prompt with its 40-column ruler and reads one line with the line
// editor. Returns true and copies the line (with its terminating zero) into
// `text`, which holds kMaxTextLength + 1 bytes, when at least one character
// was typed; returns false and leaves `text` alone for an empty line.
bool EnterDisplayText(char* text);
