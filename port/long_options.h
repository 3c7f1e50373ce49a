// SPDX-License-Identifier: MIT
// The GNU long options a program takes beside its port argument, split from
// the command line before PortSelect sees it.
//
// A command line that names none of the program's options is PortSelect's
// alone, exactly as without them: its first argument chooses the port and
// the others are ignored. One that names an option (as a whole argument,
// "--name", "--name=value", or "--name" followed by its value) is read whole:
// each argument is then an option, its value, or the port argument (one
// argument beginning with "/", which PortSelect judges as ever), and
// anything else ("--monitr", "--Read", "-m", "2", a second port argument)
// is PortSelect's "Parameter error" with status 1. Names are matched whole
// and case for case; no abbreviation is taken.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lpt {

// The exit status of a documented option with a bad value, or in a
// combination that means nothing (after one line on standard error).
constexpr int kBadOptionStatus = 2;

struct LongOption {
  const char* name;  // without the leading "--": "monitor", "set-th"
  bool takes_value;
};

// One option as given, in the order of the command line.
struct GivenOption {
  const LongOption* option;  // an entry of the table
  std::string_view value;    // empty for an option without one
  std::string text;          // as typed, value included: "--rate=abc", "--rate abc"
};

struct SplitCommandLine {
  bool names_options = false;           // false: the command line is PortSelect's alone
  const char* port_argument = nullptr;  // "/2", or none
  std::vector<GivenOption> options;     // each option at most once
  // An option used wrongly ("--monitor=1", "--rate" with no value, an option
  // given twice), as a message.
  std::string misuse;

  // The option of that name as given, or nullptr.
  const GivenOption* Find(std::string_view name) const;
};

// Splits argv[1..]. Prints "Parameter error" and ends the program with
// status 1 for an argument that is neither an option nor the port argument.
// An option given a value it does not take, none when it needs one, or a
// second time, is reported in `misuse` (the caller's status 2), with
// `options` unfinished.
SplitCommandLine SplitLongOptions(int argc, char** argv, std::span<const LongOption> table);

// PortSelect on the port argument alone (none: port 1).
void SelectPortOf(const SplitCommandLine& line, char* program_name);

}  // namespace lpt
