// SPDX-License-Identifier: MIT
#include "port/usage.h"

#include <cstring>

#ifndef LPTDEMO_VERSION
#error "LPTDEMO_VERSION (the project's version) is set by port/CMakeLists.txt"
#endif

namespace lpt {
namespace {

// Answers the help and version options from the first argument alone. AnswerInfoOption compares
// argv[1] with the known spellings and writes either the usage text, through PrintUsage, or a
// single version line to the caller's stream. Its result tells the caller whether an answer was
// written; ending the program is left to the caller.
void PrintUsage(const ProgramInfo& program, std::FILE* out) {
  // The arguments fill the four %s in order: name, name, summary, name. The literals join into one
  // format string, so a percent sign meant as text has to be written %%.
  std::fprintf(out,
               "Usage: %s [/1 | /2 | /3 | /4]\n"
               "       %s --help | -h | --version\n"
               "\n"
               "%s\n"
               "/1 to /4: the printer port the add-on board is on, LPT1 to LPT4 (default /1).\n"
               "\n"
               "Settings, in the environment:\n"
               "  LPT_BACKEND    ppdev (default: /dev/parport0 for /1), io (direct port I/O),\n"
               "                 sim (the simulated add-on, drawn beside the menu)\n"
               "  LPTSIM_PORTS   simulated ports present, e.g. 1,3 (default 1)\n"
               "  LPTSIM_TEMP    drift (default), degrees Celsius, or file:PATH\n"
               "  LPTSIM_EEPROM  the simulated DS1620's memory file, or none\n"
               "  LPTSIM_VIEW    auto (default), none, or a terminal such as /dev/pts/3\n"
               "  LPTSIM_LCD     columns of the simulated LCD: 16 (default), 20, 24, 40\n"
               "  LPTSIM_TRACE   a VCD waveform file of the port's pins\n"
               "  LPTSIM_DUMP    a JSON snapshot file of the board, written at the end\n"
               "\n"
               "Everything else: man %s\n",
               program.name, program.name, program.summary, program.name);
}

}  // namespace

bool AnswerInfoOption(int argc, char** argv, const ProgramInfo& program, std::FILE* out) {
  // With argc 1, argv[1] is a null pointer, which strcmp must not be given.
  if (argc <= 1) return false;
  const char* arg = argv[1];
  if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
    PrintUsage(program, out);
    return true;
  }
  if (std::strcmp(arg, "--version") == 0) {
    // LPTDEMO_VERSION is passed to a %s, so it has to expand to a string, quotes included.
    std::fprintf(out, "%s (lptdemo) %s\n", program.name, LPTDEMO_VERSION);
    return true;
  }
  return false;
}

}  // namespace lpt
