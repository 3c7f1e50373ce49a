// SPDX-License-Identifier: MIT
#include "sim/json_escape.h"

#include <cstdio>

namespace sim {

// Appends to what *out already holds, copying plain runs whole and escaping the bytes between
// them.
void AppendJsonString(std::string* out, const std::string& text) {
  out->push_back('"');
  // Runs of characters that need no escape go in whole.
  const char* const end = text.data() + text.size();
  const char* run = text.data();
  for (const char* p = run; p != end; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') continue;
    // For a"b this flushes a, the escape follows, and the append after the loop adds b.
    out->append(run, static_cast<std::size_t>(p - run));
    run = p + 1;
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      *out += buf;
    }
  }
  out->append(run, static_cast<std::size_t>(end - run));
  out->push_back('"');
}

}  // namespace sim
