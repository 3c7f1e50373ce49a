// SPDX-License-Identifier: MIT
// The options a program answers before it looks for its printer port:
// "--help" and "-h" print a short usage, "--version" the name and version,
// on standard output, and the program ends with status 0. Only the whole
// first argument counts, so "/2", "-x" or "--help=1" are PortSelect's as
// before ("Parameter error" for everything not starting with "/").
// The program's own part of the text (its summary, forms and options) comes
// with the program (entry/program.h); the backends and their settings come from the backend
// table (port/backend_table.h).
#pragma once

#include <cstdio>

#include "entry/program.h"

namespace entry {

// True when argv[1] is "--help", "-h" or "--version" and its answer has been
// written to out; false, with nothing written, for any other command line.
bool AnswerInfoOption(int argc, char** argv, const Program& program, std::FILE* out);

}  // namespace entry
