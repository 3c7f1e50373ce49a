// SPDX-License-Identifier: MIT
#include "entry/help.h"

#include <algorithm>
#include <cstring>

#include "host/about.h"
#include "port/backend_table.h"

namespace entry {
namespace {

// "  NAME<pad>text": the second column starts where the longest name of the
// table leaves room.
void PrintColumns(std::FILE* out, const char* indent, const char* name, int width,
                  const char* text) {
  std::fprintf(out, "%s%-*s %s\n", indent, width, name, text);
}

void PrintUsage(const Program& program, std::FILE* out) {
  // forms and options are printed with no line end added, so each must be empty or end in its own
  // "\n"; summary gets one here.
  std::fprintf(out,
               "Usage: %s [/1 | /2 | /3 | /4]\n"
               "%s"
               "       %s --help | -h | --version\n"
               "\n"
               "%s\n"
               "/1 to /4: the printer port the add-on board is on, LPT1 to LPT4 (default /1).\n"
               "%s"
               "\n"
               "Settings, in the environment:\n",
               program.name, program.forms, program.name, program.summary, program.options);
  // LPT_BACKEND is a row itself, so its 11 characters are the least width; longer setting names
  // widen it.
  int width = static_cast<int>(std::strlen("LPT_BACKEND"));
  for (const lpt::BackendEntry& b : lpt::Backends()) {
    for (const lpt::BackendSetting& s : b.settings) {
      width = std::max(width, static_cast<int>(std::strlen(s.name)));
    }
  }
  PrintColumns(out, "  ", "LPT_BACKEND", width, "what the port is (default ppdev):");
  for (const lpt::BackendEntry& b : lpt::Backends()) {
    // Only the backend's own row is skipped; its settings still count in width and are listed
    // below.
    if (b.help == nullptr || *b.help == '\0') continue;  // a test's own
    // Two less for the two extra blanks of indent, so the texts line up: with width 11, 4 + 9 = 2
    // + 11. Backend names are not measured, so one longer than width - 2 pushes its text to the
    // right.
    PrintColumns(out, "    ", b.name, width - 2, b.help);
  }
  for (const lpt::BackendEntry& b : lpt::Backends()) {
    for (const lpt::BackendSetting& s : b.settings) PrintColumns(out, "  ", s.name, width, s.help);
  }
  std::fprintf(out, "\nEverything else: man %s\n", program.name);
  host::PrintHelpEnding(out);
}

}  // namespace

bool AnswerInfoOption(int argc, char** argv, const Program& program, std::FILE* out) {
  // Without arguments argv[1] is no string that strcmp could read.
  if (argc <= 1) return false;
  const char* arg = argv[1];
  if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
    PrintUsage(program, out);
    return true;
  }
  if (std::strcmp(arg, "--version") == 0) {
    host::PrintVersion(out, program.name);
    return true;
  }
  return false;
}

}  // namespace entry
