// SPDX-License-Identifier: MIT
// The options a program answers before it looks for its printer port:
// "--help" and "-h" print a short usage, "--version" the name and version,
// on standard output, and the program ends with status 0. Only the whole
// first argument counts, so "/2", "-x" or "--help=1" are PortSelect's as
// before ("Parameter error" for everything not starting with "/").
#pragma once

#include <cstdio>

namespace lpt {

struct ProgramInfo {
  const char* name;     // "thermopanel"
  const char* summary;  // what the program does, lines of at most 79 columns
  // The forms of the command line that run without the menu, each a line
  // "       NAME ...\n" under the first usage line; and their options, a
  // block of lines after the port argument's. Either may be empty.
  const char* forms = "";
  const char* options = "";
};

// True when argv[1] is "--help", "-h" or "--version" and its answer has been
// written to out; false, with nothing written, for any other command line.
bool AnswerInfoOption(int argc, char** argv, const ProgramInfo& program, std::FILE* out);

}  // namespace lpt
