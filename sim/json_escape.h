// SPDX-License-Identifier: MIT
// JSON strings of LCD codes and messages: each byte is the code point of the
// same value (the snapshot's convention, so an LCD code 0xDF reads back as
// U+00DF), with `"`, `\` and the codes outside 0x20-0x7E escaped as \uXXXX.
#pragma once

#include <string>

namespace sim {

// Appends `text` to *out as a quoted JSON string.
void AppendJsonString(std::string* out, const std::string& text);

}  // namespace sim
