// SPDX-License-Identifier: MIT
// thermopanel's options: what each command line asks for, and the one line
// that names the option when a value or a combination is wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/argv.h"
#include "thermopanel/command_line.h"

namespace {

// The request as one line, or "error: " and the message.
std::string Outcome(std::vector<std::string> words) {
  testsupport::Argv args("thermopanel", std::move(words));
  std::string error;
  const auto r = ReadThermopanelOptions(args.argc(), args.argv(), &error);
  // The message is used only when no request comes back; a request is described without looking at
  // error.
  if (!r) return "error: " + error;
  // Returns before the scale and port are added, so {"/2"} gives plain "menu" and the port is not
  // checked there.
  if (r->Menu()) return "menu";
  std::string out;
  // Each mode or value adds its own trailing space, so the scale can follow directly whichever of
  // them are present.
  if (r->monitor) out += "monitor ";
  if (r->read) {
    out += r->format == ReadFormat::kJson         ? "read-json "
           : r->format == ReadFormat::kPrometheus ? "read-prometheus "
                                                  : "read ";
  }
  // std::to_string writes six decimals, so --set-th=1e1 appears as "th=10.000000".
  if (r->set_th) out += "th=" + std::to_string(r->set_th->value) + " ";
  if (r->set_tl) out += "tl=" + std::to_string(r->set_tl->value) + " ";
  // Written for every request other than the menu, which lets the cases without --scale pin
  // Celsius as the default.
  out += r->scale == kFahrenheit ? "F" : "C";
  if (r->line.port_argument) out += std::string(" port ") + r->line.port_argument;
  return out;
}

// The outcome is compared as a whole string, so an unexpected extra part fails a case just as a
// missing one does.
struct Case {
  std::vector<std::string> args;
  const char* outcome;
};

// Covers both spellings of a value, "--scale=F" and "--scale F", and options in either order
// around the port. The parser hands a set-point over as typed: 78 with --scale=F stays 78.000000,
// with no conversion to Celsius.
TEST(ThermopanelOptions, ModesScalesAndValues) {
  const Case cases[] = {
      {{}, "menu"},
      {{"/2"}, "menu"},
      {{"--monitor"}, "monitor C"},
      {{"/2", "--monitor"}, "monitor C port /2"},
      {{"--monitor", "--scale=F"}, "monitor F"},
      {{"--scale", "F", "--monitor"}, "monitor F"},
      {{"--read"}, "read C"},
      {{"--read", "--json"}, "read-json C"},
      {{"--prometheus", "--read", "/3"}, "read-prometheus C port /3"},
      {{"--set-th=30"}, "th=30.000000 C"},
      {{"--set-th", "-10.7", "--set-tl=-55", "--read"}, "read th=-10.700000 tl=-55.000000 C"},
      {{"--set-tl=78", "--scale=F"}, "tl=78.000000 F"},
      {{"--set-th=1e1"}, "th=10.000000 C"},
      // Out of range is decided where the menu decides it, not here.
      {{"--set-th=1000"}, "th=1000.000000 C"},
  };
  for (const Case& c : cases) {
    // Adds the argument list to a failure, since every case shares the same EXPECT_EQ line.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(Outcome(c.args), c.outcome);
  }
}

// The message repeats the option as it was typed, with "=" or with a space. The number cases
// include " 30", "30x" and "0x10", which strtod would accept in whole or in part, so the entire
// word must be a plain decimal number. Scale letters are case-sensitive: "f" is refused.
TEST(ThermopanelOptions, BadValuesAndCombinationsNameTheOption) {
  const Case cases[] = {
      {{"--set-th=abc"}, "error: --set-th=abc: not a number"},
      {{"--set-tl="}, "error: --set-tl=: not a number"},
      {{"--set-th= 30"}, "error: --set-th= 30: not a number"},
      {{"--set-th=30x"}, "error: --set-th=30x: not a number"},
      {{"--set-tl", "0x10"}, "error: --set-tl 0x10: not a number"},
      {{"--scale=K", "--read"}, "error: --scale=K: not C or F"},
      {{"--scale=f", "--read"}, "error: --scale=f: not C or F"},
      {{"--scale=F"}, "error: --scale needs --monitor, --read, --set-th or --set-tl"},
      {{"--json"}, "error: --json needs --read"},
      {{"--prometheus", "--set-th=3"}, "error: --prometheus needs --read"},
      {{"--read", "--json", "--prometheus"},
       "error: --json and --prometheus: one format at a time"},
      {{"--monitor", "--read"}, "error: --monitor runs until stopped: not with --read"},
      {{"--monitor", "--set-tl=3"}, "error: --monitor runs until stopped: not with --set-tl"},
      {{"--read", "--read"}, "error: --read given twice"},
      {{"--set-th=1", "--set-th=2"}, "error: --set-th given twice"},
      {{"--monitor=yes"}, "error: --monitor takes no value"},
      {{"--read", "--set-th"}, "error: --set-th needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(Outcome(c.args), c.outcome);
  }
}

}  // namespace
