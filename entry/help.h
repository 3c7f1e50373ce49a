// SPDX-License-Identifier: MIT
// The options a program answers before it looks for its printer port:
// "--help" and "-h" print a short usage, "--version" the name and version,
// on standard output, and the program ends with status 0, or with status 1
// and one line on standard error when standard output would not take them
// (a full disk, /dev/full). Only the whole first argument counts, so "/2",
// "-x" or "--help=1" are PortSelect's as before ("Parameter error" for
// everything not starting with "/").
// The program's own part of the text (its summary, forms, options and exit
// statuses) comes with the program (entry/program.h); the backends and their
// settings come from the backend table (port/backend_table.h).
#pragma once

#include <cstdio>
#include <optional>

#include "entry/program.h"

namespace entry {

// When argv[1] is "--help", "-h" or "--version": its answer written to out,
// and the exit status (0; 1 when out did not take it all). nullopt, with
// nothing written, for any other command line.
std::optional<int> AnswerInfoOption(int argc, char** argv, const Program& program, std::FILE* out);

}  // namespace entry
