// SPDX-License-Identifier: MIT
// The one way into a program on the add-on, the whole of each main.cc:
//
//   int main(int argc, char** argv) { return entry::Run(kThermopanel, argc, argv); }
//
// Run opens the standard descriptors the program was started without (on
// /dev/null, before anything else is opened), answers --help, -h and
// --version (entry/help.h), makes the simulated add-on one of the backends
// LPT_BACKEND may name, and then runs the program's main.
#pragma once

#include "entry/program.h"

namespace entry {

int Run(const Program& program, int argc, char** argv);

}  // namespace entry
