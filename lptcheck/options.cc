// SPDX-License-Identifier: MIT
#include "lptcheck/options.h"

#include <getopt.h>

#include <cstdlib>
#include <cstring>

namespace lptcheck {

// Turns the command line into an Options value and holds the usage text that goes with it.
// ParseOptions walks the words with getopt_long, stores each setting as it meets it and returns at
// the first problem with a line of text; an empty string means success. Checks that need the whole
// command line, such as contradicting options and the number of FILE words, wait until the loop
// has ended. After a problem the Options may be partly filled, so the caller must look at the
// returned text first.
const char kUsage[] =
    "usage: lptcheck [--quiet] [--json] [--map NAME=CAPTURE_NAME,...] [--columns N]\n"
    "                [--vcc VOLTS] [--sample-rate HZ | --exact] FILE\n"
    "Checks a VCD capture of the add-on's wires (E, RS_DQ, RST, CLK, D0-D7) against the\n"
    "HD44780's and the DS1620's rules and decodes what they carried; FILE - reads standard\n"
    "input. Exit status: 0 no rule broken, 1 a rule broken, 2 the file cannot be read.\n"
    "  -q, --quiet          only violations, rules not checked and the summary\n"
    "      --json           one JSON object per line\n"
    "      --map LIST       NAME=CAPTURE_NAME,...: E=D8, CLK=tb.board.CLK (scopes by . or /),\n"
    "                       E=ctl[0] (a bit of a vector), D=bus (the D0-D7 vector)\n"
    "      --columns N      the LCD's width: 16 (default), 20, 24 or 40\n"
    "      --vcc VOLTS      the LCD's supply: above 4.5 judges by the 4.5-5.5 V figures,\n"
    "                       else (default) by the 2.7-4.5 V ones\n"
    "      --sample-rate HZ the capture is sampled at HZ (12000000, 12M, 24M, 500k)\n"
    "      --exact          the capture's times are exact (a simulator's), whatever it says\n"
    "  -h, --help           this text\n"
    "      --version        the version\n";

namespace {

// Starts above the range of a char so that no long-only option collides with 'q', 'h' or ':' in
// the switch.
enum Long { kJson = 256, kMap, kColumns, kVcc, kSampleRate, kExact, kVersion };

// With a null flag pointer getopt_long returns the last column, which the switch in ParseOptions
// tests; the row of zeros ends the table.
const option kLongOptions[] = {
    {"quiet", no_argument, nullptr, 'q'},
    {"json", no_argument, nullptr, kJson},
    {"map", required_argument, nullptr, kMap},
    {"columns", required_argument, nullptr, kColumns},
    {"vcc", required_argument, nullptr, kVcc},
    {"sample-rate", required_argument, nullptr, kSampleRate},
    {"exact", no_argument, nullptr, kExact},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// "12000000", "12M", "24MHz", "500k", "1.5e6": hertz; 0 when it is none.
double ParseRate(const std::string& text) {
  char* end = nullptr;
  double hz = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return 0;
  std::string unit(end);
  // Leaves only the prefix to compare: "24MHz" becomes "M" and gives 24000000, "100Hz" becomes
  // empty and stays 100.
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
  // 0 can stand for failure because no accepted rate is 0. The upper limit is one sample per
  // picosecond; infinity and NaN end as 0 too.
  return hz > 0 && hz <= 1e12 ? hz : 0;
}

}  // namespace

std::string ParseOptions(int argc, char** argv, Options* o) {
  bool exact = false;
  bool rate = false;
  optind = 0;  // from the start, also when called again (tests)
  opterr = 0;  // the problem is said here, in one line
  for (;;) {
    // The leading colon makes a missing value come back as ':' instead of '?', so it gets a
    // message of its own.
    const int c = getopt_long(argc, argv, ":qh", kLongOptions, nullptr);
    if (c == -1) break;
    const std::string v = optarg ? optarg : "";
    // The word getopt_long stopped at, for a problem's line.
    const std::string arg = optind > 0 && optind <= argc ? argv[optind - 1] : "";
    switch (c) {
      case 'q':
        o->quiet = true;
        break;
      case kJson:
        o->json = true;
        break;
      case 'h':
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
        if (o->columns != 16 && o->columns != 20 && o->columns != 24 && o->columns != 40) {
          return "--columns " + v + ": the LCD has 16, 20, 24 or 40 columns";
        }
        break;
      case kVcc: {
        char* end = nullptr;
        const double volts = std::strtod(v.c_str(), &end);
        if (end == v.c_str() || *end != '\0' || volts < 2.7 || volts > 5.5) {
          return "--vcc " + v + ": the HD44780 runs from 2.7 to 5.5 V";
        }
        // Exactly 4.5 V stays with the lower column; 5 V picks the upper one.
        o->lcd_timing = volts > 4.5 ? &sim::kHd44780At5V : &sim::kHd44780Below45V;
        break;
      }
      case kSampleRate:
        o->time_base.sample_rate_hz = ParseRate(v);
        if (o->time_base.sample_rate_hz == 0) {
          return "--sample-rate " + v + ": no rate in hertz (12000000, 12M, 500k)";
        }
        rate = true;
        break;
      case kExact:
        o->time_base.exact = true;
        exact = true;
        break;
      case ':':
        return arg.substr(0, arg.find('=')) + " needs a value";
      default:
        return "unknown option " + arg;
    }
  }
  if (exact && rate) return "--exact and --sample-rate contradict each other";
  // Comes before the FILE checks so that --help and --version work without a FILE.
  if (o->help || o->version) return "";
  // By default getopt_long has moved the words that are no options to the end, so options may also
  // follow the FILE, and optind is now at the first such word.
  if (optind >= argc) return "no FILE given; - reads standard input";
  if (optind + 1 < argc) {
    return std::string("one FILE only (") + argv[optind] + " and " + argv[optind + 1] + ")";
  }
  o->file = argv[optind];
  return "";
}

}  // namespace lptcheck
