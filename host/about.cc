// SPDX-License-Identifier: MIT
#include "host/about.h"

#if !defined(LPTDEMO_VERSION) || !defined(LPTDEMO_BUG_ADDRESS) || !defined(LPTDEMO_HOME_PAGE)
#error "LPTDEMO_VERSION, LPTDEMO_BUG_ADDRESS and LPTDEMO_HOME_PAGE are set by host/CMakeLists.txt"
#endif

namespace host {

// Writes the fixed --version and --help texts to a stream the caller picks; the values filled in
// are macros, and the build stops if one is undefined.
void PrintVersion(std::FILE* out, const char* program) {
  std::fprintf(out,
               "%s (lptdemo) %s\n"
               "Copyright (C) 2026 The lptdemo developers\n"
               "License MIT: <https://opensource.org/licenses/MIT>\n"
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n",
               program, LPTDEMO_VERSION);
}

// The format supplies the angle brackets, so the home page setting is given without them.
void PrintHelpEnding(std::FILE* out) {
  std::fprintf(out,
               "Report bugs to: %s\n"
               "lptdemo home page: <%s>\n",
               LPTDEMO_BUG_ADDRESS, LPTDEMO_HOME_PAGE);
}

}  // namespace host
