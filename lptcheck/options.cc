// SPDX-License-Identifier: MIT
#include "lptcheck/options.h"

#include <cstdlib>
#include <cstring>

namespace lptcheck {

const char kUsage[] =
    "usage: lptcheck [--quiet] [--json] [--map NAME=CAPTURE_NAME,...] [--columns N] FILE\n"
    "Checks a VCD capture of the add-on's wires (E, RS_DQ, RST, CLK, D0-D7) against the\n"
    "HD44780's and the DS1620's rules and decodes what they carried; FILE - reads standard\n"
    "input. Exit status: 0 no rule broken, 1 a rule broken, 2 the file cannot be read.\n";

std::string ParseOptions(int argc, char** argv, Options* o) {
  bool have_file = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string* out) {
      const std::size_t eq = arg.find('=');
      if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
        *out = arg.substr(eq + 1);
        return true;
      }
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    const std::string name = arg.substr(0, arg.find('='));
    std::string v;
    if (arg == "--quiet" || arg == "-q") {
      o->quiet = true;
    } else if (arg == "--json") {
      o->json = true;
    } else if (arg == "--help" || arg == "-h") {
      o->help = true;
    } else if (name == "--map") {
      if (!value(&v)) return "--map needs NAME=CAPTURE_NAME,...";
      const std::string problem = o->names.ApplyMap(v);
      if (!problem.empty()) return "--map: " + problem;
    } else if (name == "--columns") {
      if (!value(&v)) return "--columns needs a number";
      o->columns = std::atoi(v.c_str());
      if (o->columns != 16 && o->columns != 20 && o->columns != 24 && o->columns != 40) {
        return "--columns " + v + ": the LCD has 16, 20, 24 or 40 columns";
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option " + arg;
    } else if (have_file) {
      return "one FILE only (" + o->file + " and " + arg + ")";
    } else {
      o->file = arg;
      have_file = true;
    }
  }
  if (!have_file && !o->help) return "no FILE given; - reads standard input";
  return "";
}

}  // namespace lptcheck
