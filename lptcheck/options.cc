// SPDX-License-Identifier: MIT
#include "lptcheck/options.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace lptcheck {

// Turns the command line into an Options. ParseOptions sorts the words into options and file
// names, looks long names up in kLongOptions, and hands each option's id and value to Apply, which
// checks the value and stores it. Problems travel back as one-line strings, empty for success, and
// the first one ends the parse; fields set before it stay set, so an Options is complete only
// after an empty result. Rules that join several options wait until all words are read, so the
// order of options does not matter to them.
const char kUsage[] =
    "Usage: lptcheck [OPTION]... FILE\n"
    "Checks a VCD capture of an HD44780 LCD's wires (E, RS, RW, D0-D7 or D4-D7), a\n"
    "DS1620's (DQ, CLK, RST) or both (the add-on's E, RS_DQ, RST, CLK, D0-D7) against\n"
    "the chips' rules and decodes what they carried; FILE - reads standard input.\n"
    "Exit status: 0 no rule broken, 1 a rule broken (or the report could not be\n"
    "written), 2 the file cannot be read.\n"
    "  -q, --quiet          only violations, rules not checked and the summary\n"
    "      --json           one JSON object per line\n"
    "      --map LIST       NAME=CAPTURE_NAME,...: E=D8, CLK=tb.board.CLK (scopes by . or /),\n"
    "                       E=ctl[0] (a bit of a vector), D=bus (the D0-D7 vector),\n"
    "                       D0=- (not in the capture); names found by themselves:\n"
    "                       E/EN, RS, RW/R_W, DQ, RS_DQ, CLK, RST, D0-D7/DB0-DB7, D/DB\n"
    "      --columns N      the LCD's width: 8, 16 (default), 20, 24 or 40\n"
    "      --lines N        its rows: 1, 2 (default) or 4\n"
    "      --bus 4|8        its interface mode when the capture begins (default: the\n"
    "                       power-up state, 8-bit)\n"
    "      --vcc VOLTS      the LCD's supply: above 4.5 judges by the 4.5-5.5 V figures,\n"
    "                       else (default) by the 2.7-4.5 V ones\n"
    "      --sample-rate HZ the capture is sampled at HZ (12000000, 12M, 24M, 500k)\n"
    "      --exact          the capture's times are exact (a simulator's), whatever it says\n"
    "  -h, --help           this text\n"
    "      --version        the version\n";

namespace {

enum Id { kQuiet, kJson, kMap, kColumns, kLines, kBus, kVcc, kSampleRate, kExact, kHelp, kVersion };

struct LongOption {
  const char* name;
  bool takes_value;
  Id id;
};

// Each row needs a case in Apply for its id. takes_value also decides whether ParseOptions
// consumes the following word.
constexpr LongOption kLongOptions[] = {
    {"quiet", false, kQuiet},     {"json", false, kJson},
    {"map", true, kMap},          {"columns", true, kColumns},
    {"lines", true, kLines},      {"bus", true, kBus},
    {"vcc", true, kVcc},          {"sample-rate", true, kSampleRate},
    {"exact", false, kExact},     {"help", false, kHelp},
    {"version", false, kVersion},
};

// "12000000", "12M", "24MHz", "500k", "1.5e6": hertz; 0 when it is none.
double ParseRate(const std::string& text) {
  char* end = nullptr;
  double hz = std::strtod(text.c_str(), &end);
  // strtod leaves end at the start when it finds no number, which would otherwise pass as 0 with a
  // unit.
  if (end == text.c_str()) return 0;
  std::string unit(end);
  // Only a trailing "Hz" goes: "24MHz" leaves "M" and scales 24 to 24000000, while "500Hz" leaves
  // an empty unit and no scaling.
  if (unit.size() >= 2 && unit.compare(unit.size() - 2, 2, "Hz") == 0) unit.resize(unit.size() - 2);
  if (unit == "k") {
    hz *= 1e3;
  } else if (unit == "M") {
    hz *= 1e6;
  } else if (unit == "G") {
    hz *= 1e9;
  } else if (!unit.empty()) {
    return 0;
  }
  // Written so that a NaN fails too. 0 means failure to the caller, so a rate of zero is refused
  // like a malformed one.
  return hz > 0 && hz <= 1e12 ? hz : 0;
}

// What one option sets; "" or why it cannot.
std::string Apply(Id id, const std::string& v, Options* o, bool* exact, bool* rate) {
  switch (id) {
    case kQuiet:
      o->quiet = true;
      break;
    case kJson:
      o->json = true;
      break;
    case kHelp:
      o->help = true;
      break;
    case kVersion:
      o->version = true;
      break;
    case kMap: {
      const std::string problem = o->names.ApplyMap(v);
      if (!problem.empty()) return "--map: " + problem;
      break;
    }
    case kColumns:
      o->columns = std::atoi(v.c_str());
      // atoi stops at the first non-digit and would read "16x" as 16, so the text is checked as
      // well. An empty value gives 0, which is not among the widths.
      if (v.find_first_not_of("0123456789") != std::string::npos ||
          (o->columns != 8 && o->columns != 16 && o->columns != 20 && o->columns != 24 &&
           o->columns != 40)) {
        return "--columns " + v + ": the LCD has 8, 16, 20, 24 or 40 columns";
      }
      break;
    case kLines:
      if (v != "1" && v != "2" && v != "4") return "--lines " + v + ": the LCD has 1, 2 or 4 lines";
      // The check above leaves exactly one digit, so '4' - '0' gives 4.
      o->lines = v[0] - '0';
      break;
    case kBus:
      if (v != "4" && v != "8") return "--bus " + v + ": the HD44780's interface is 4 or 8 bits";
      o->bus_bits = v[0] - '0';
      break;
    case kVcc: {
      char* end = nullptr;
      const double volts = std::strtod(v.c_str(), &end);
      // Text after the number, as in "5V", is refused: no unit is accepted here.
      if (end == v.c_str() || *end != '\0' || volts < 2.7 || volts > 5.5) {
        return "--vcc " + v + ": the HD44780 runs from 2.7 to 5.5 V";
      }
      // Exactly 4.5 takes the lower-voltage column.
      o->lcd_timing = volts > 4.5 ? &sim::kHd44780At5V : &sim::kHd44780Below45V;
      break;
    }
    case kSampleRate:
      o->time_base.sample_rate_hz = ParseRate(v);
      if (o->time_base.sample_rate_hz == 0) {
        return "--sample-rate " + v + ": no rate in hertz (12000000, 12M, 500k)";
      }
      *rate = true;
      break;
    case kExact:
      o->time_base.exact = true;
      *exact = true;
      break;
  }
  return "";
}

}  // namespace

std::string ParseOptions(int argc, char** argv, Options* o) {
  bool exact = false;
  bool rate = false;
  std::vector<std::string> files;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone "-" and an empty word count as files, and so does everything after "--", even if it
    // begins with a dash.
    if (options_ended || arg == "-" || arg.empty() || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    std::string problem;
    if (arg.compare(0, 2, "--") == 0) {
      const std::size_t eq = arg.find('=');
      // Split at the first "=" only: "--map=E=D8" has eq at 5, so the name is the 3 characters
      // "map" and the value is "E=D8".
      const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      const LongOption* found = nullptr;
      for (const LongOption& l : kLongOptions) {
        if (name == l.name) found = &l;
      }
      if (found == nullptr) return "unknown option --" + name;
      std::string value;
      if (eq != std::string::npos) {
        if (!found->takes_value) return "--" + name + " takes no value";
        value = arg.substr(eq + 1);
      } else if (found->takes_value) {
        if (i + 1 >= argc) return "--" + name + " needs a value";
        // The next word is taken whatever it looks like, so "--map --json" makes "--json" the
        // map's value. The increment keeps the loop from reading it again.
        value = argv[++i];
      }
      problem = Apply(found->id, value, o, &exact, &rate);
    } else {
      // Short options, alone or together (-qh).
      for (std::size_t k = 1; k < arg.size() && problem.empty(); ++k) {
        if (arg[k] == 'q') {
          problem = Apply(kQuiet, "", o, &exact, &rate);
        } else if (arg[k] == 'h') {
          problem = Apply(kHelp, "", o, &exact, &rate);
        } else {
          return std::string("unknown option -") + arg[k];
        }
      }
    }
    if (!problem.empty()) return problem;
  }
  // Apply's two flags record that the options were given, in whichever order. This comes before
  // the help exit, so the pair is refused even with --help.
  if (exact && rate) return "--exact and --sample-rate contradict each other";
  // Help and version need no FILE; o->file stays as the caller had it.
  if (o->help || o->version) return "";
  if (o->columns == 40 && o->lines == 4) {
    return "--columns 40 --lines 4: a 40x4 module has two controllers, each with its own E; "
           "check each half on its own (--map E=E1, then --map E=E2)";
  }
  if (files.empty()) return "no FILE given; - reads standard input";
  if (files.size() > 1) return "one FILE only (" + files[0] + " and " + files[1] + ")";
  o->file = files[0];
  return "";
}

}  // namespace lptcheck
