// SPDX-License-Identifier: MIT
// lptcheck's command line, read by getopt_long: what each option sets, "--"
// ending the options, and the one line that says why a line is refused.
#include "lptcheck/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds command lines to ParseOptions as a process would receive them and compares what comes
// back. Parse builds an argv from a list of words and returns the problem string together with the
// Options that were filled in. The first test takes accepted lines, where the problem is empty and
// the options count; the second takes refused ones, where just the message counts. Both walk
// tables, so a new case is usually one more row.
struct Parsed {
  std::string problem;
  lptcheck::Options options;
};

// Runs many times in one process while getopt_long keeps its scan position in globals, so the
// tables rely on ParseOptions starting afresh at each call.
Parsed Parse(std::vector<std::string> args) {
  // getopt_long starts at argv[1], so without a program name in front the first real argument
  // would be skipped.
  args.insert(args.begin(), "lptcheck");
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must not grow or be reassigned from here on.
  for (std::string& a : args) argv.push_back(a.data());
  // Ends argv as main's does; argc comes from args.size() and leaves it out.
  argv.push_back(nullptr);
  Parsed p;
  p.problem = lptcheck::ParseOptions(static_cast<int>(args.size()), argv.data(), &p.options);
  return p;
}

TEST(LptcheckOptions, EachOptionSetsWhatItSays) {
  const struct {
    std::vector<std::string> args;
    std::string file;
    bool quiet, json;
    // Compared by address: the option has to point at this very table, not at an equal copy. 4.5 V
    // still selects the lower table, 4.6 V the upper one.
    const sim::Hd44780WriteTiming* lcd;
    // In hertz, 0 when no --sample-rate is given; 500k is 500 x 1000 = 5e5.
    double rate;
    bool exact;
  } kCases[] = {
      {{"-q", "--json", "cap.vcd"}, "cap.vcd", true, true, &sim::kHd44780Below45V, 0, false},
      {{"--quiet", "--", "-odd.vcd"}, "-odd.vcd", true, false, &sim::kHd44780Below45V, 0, false},
      {{"-"}, "-", false, false, &sim::kHd44780Below45V, 0, false},
      {{"--vcc", "5", "f"}, "f", false, false, &sim::kHd44780At5V, 0, false},
      {{"--vcc=4.6", "f"}, "f", false, false, &sim::kHd44780At5V, 0, false},
      {{"--vcc=3.3", "f"}, "f", false, false, &sim::kHd44780Below45V, 0, false},
      {{"--vcc", "4.5", "f"}, "f", false, false, &sim::kHd44780Below45V, 0, false},
      {{"--sample-rate", "12000000", "f"}, "f", false, false, &sim::kHd44780Below45V, 12e6, false},
      {{"--sample-rate=24MHz", "f"}, "f", false, false, &sim::kHd44780Below45V, 24e6, false},
      {{"--sample-rate", "500k", "f"}, "f", false, false, &sim::kHd44780Below45V, 5e5, false},
      {{"--exact", "f"}, "f", false, false, &sim::kHd44780Below45V, 0, true},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.args[0]);
    const Parsed p = Parse(k.args);
    // Ends the whole test, so the rows after a refused one do not run.
    ASSERT_EQ(p.problem, "");
    EXPECT_EQ(p.options.file, k.file);
    EXPECT_EQ(p.options.quiet, k.quiet);
    EXPECT_EQ(p.options.json, k.json);
    EXPECT_EQ(p.options.lcd_timing, k.lcd);
    EXPECT_EQ(p.options.time_base.sample_rate_hz, k.rate);
    EXPECT_EQ(p.options.time_base.exact, k.exact);
  }
  // Two --map options add up, and one may carry several pairs split at commas. The long option's
  // name ends at the first =, which leaves E=ctl[0],D=tb/bus as its value.
  const Parsed map = Parse({"--map", "CLK=tb.board.CLK", "--map=E=ctl[0],D=tb/bus", "f"});
  ASSERT_EQ(map.problem, "");
  EXPECT_EQ(map.options.names.wire[lptcheck::kClk], "tb.board.CLK");
  EXPECT_EQ(map.options.names.wire[lptcheck::kE], "ctl[0]");
  // D names the whole bus and so lands in its own field, not among the single wires.
  EXPECT_EQ(map.options.names.bus, "tb/bus");
  EXPECT_TRUE(Parse({"--version"}).options.version);
  EXPECT_TRUE(Parse({"-h"}).options.help);
  EXPECT_TRUE(Parse({"--help"}).options.help);
  // The LCD's geometry and interface mode.
  const Parsed geometry = Parse({"--columns=8", "--lines", "1", "--bus=4", "f"});
  ASSERT_EQ(geometry.problem, "");
  EXPECT_EQ(geometry.options.columns, 8);
  EXPECT_EQ(geometry.options.lines, 1);
  EXPECT_EQ(geometry.options.bus_bits, 4);
  const Parsed defaults = Parse({"f"});
  EXPECT_EQ(defaults.options.columns, 16);
  EXPECT_EQ(defaults.options.lines, 2);
  EXPECT_EQ(defaults.options.bus_bits, 0) << "the controller's power-up state";
  // Short options without values may share one dash: -qh counts as -q -h.
  const Parsed joined = Parse({"-qh"});
  EXPECT_TRUE(joined.options.quiet);
  EXPECT_TRUE(joined.options.help);
}

TEST(LptcheckOptions, ARefusedLineSaysWhyInOneLine) {
  const struct {
    std::vector<std::string> args;
    const char* problem;
  } kCases[] = {
      {{}, "no FILE given; - reads standard input"},
      {{"a.vcd", "b.vcd"}, "one FILE only (a.vcd and b.vcd)"},
      {{"--bogus", "f"}, "unknown option --bogus"},
      {{"-x", "f"}, "unknown option -x"},
      {{"f", "--columns"}, "--columns needs a value"},
      {{"--columns", "17", "f"}, "--columns 17: the LCD has 8, 16, 20, 24 or 40 columns"},
      {{"--vcc", "6", "f"}, "--vcc 6: the HD44780 runs from 2.7 to 5.5 V"},
      {{"--sample-rate", "fast", "f"},
       "--sample-rate fast: no rate in hertz (12000000, 12M, 500k)"},
      {{"--exact", "--sample-rate", "1M", "f"}, "--exact and --sample-rate contradict each other"},
      {{"--map", "CLK", "f"}, "--map: 'CLK' is not NAME=CAPTURE_NAME"},
      // A short option is named as such, not as the word it came in.
      {{"-x.vcd"}, "unknown option -x"},
      {{"-qx", "f"}, "unknown option -x"},
      // Long options are taken whole: an abbreviation is no option.
      {{"--qui", "f"}, "unknown option --qui"},
      {{"--col=20", "f"}, "unknown option --col"},
      {{"--quiet=yes", "f"}, "--quiet takes no value"},
      {{"--columns", "16x", "f"}, "--columns 16x: the LCD has 8, 16, 20, 24 or 40 columns"},
      {{"--lines", "3", "f"}, "--lines 3: the LCD has 1, 2 or 4 lines"},
      {{"--bus", "16", "f"}, "--bus 16: the HD44780's interface is 4 or 8 bits"},
      {{"--columns", "40", "--lines", "4", "f"},
       "--columns 40 --lines 4: a 40x4 module has two controllers, each with its own E; check "
       "each half on its own (--map E=E1, then --map E=E2)"},
  };
  for (const auto& k : kCases) {
    // Traced by message because the first row has no arguments, so args[0] would not exist.
    SCOPED_TRACE(k.problem);
    // The full text is compared, so rewording a message means changing its row too.
    EXPECT_EQ(Parse(k.args).problem, k.problem);
  }
}

}  // namespace
