// SPDX-License-Identifier: MIT
// What a program on the add-on tells the way in (entry/entry.h) about itself.
// Each program defines one, beside its main, and its main.cc hands it to
// entry::Run.
#pragma once

#include <span>

#include "entry/long_options.h"

namespace entry {

struct Program {
  // "thermopanel": the name --version gives and --help points to the
  // manual page by.
  const char* name;
  // What the program does, for --help: lines of at most 79 columns.
  const char* summary;
  // The program itself, on the whole command line, once the way in has
  // answered what it answers; its return value is the exit status.
  int (*main)(int argc, char** argv);
  // For --help: the forms of the command line that run without the menu,
  // each a line "       NAME ...\n" under the first usage line. May be
  // empty.
  const char* forms = "";
  // The options that run it without the menu, the same rows its command
  // line is read by; --help lists each with its help.
  std::span<const LongOption> options = {};
  // For --help: what the exit statuses mean, one sentence.
  const char* exit_status = "";
};

}  // namespace entry
