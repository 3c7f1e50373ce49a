// SPDX-License-Identifier: MIT
// lptcheck's command line:
//   lptcheck [--quiet] [--json] [--map NAME=CAPTURE_NAME,...] [--columns N] FILE
// FILE "-" is standard input.
#pragma once

#include <string>

#include "lptcheck/signals.h"

namespace lptcheck {

struct Options {
  std::string file;
  bool quiet = false;
  bool json = false;
  int columns = 16;  // the LCD's width: 16, 20, 24 or 40
  SignalNames names;
  bool help = false;
};

extern const char kUsage[];

// Parses argv; "" or why it cannot (one line).
std::string ParseOptions(int argc, char** argv, Options* options);

}  // namespace lptcheck
