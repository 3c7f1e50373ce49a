// SPDX-License-Identifier: MIT
#include "sim/json_escape.h"

#include <cstdio>

namespace sim {

// Escapes text byte by byte into *out; reading bytes as unsigned keeps 0xDF at four hex digits,
// where a negative char would be sign-extended to eight.
void AppendJsonString(std::string* out, const std::string& text) {
  out->push_back('"');
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(static_cast<char>(c));
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      *out += buf;
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
  out->push_back('"');
}

}  // namespace sim
