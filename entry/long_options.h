// SPDX-License-Identifier: MIT
// The GNU long options a program takes beside its port argument: one table
// per program, each row the option's name, the name of its value and its
// help, so that the reading of the command line and --help come from the
// same rows (entry/help.h prints them).
//
// A command line that names none of the program's options is PortSelect's
// alone, exactly as without them: its first argument chooses the port and
// the others are ignored. One that names an option (as a whole argument,
// "--name", "--name=value", or "--name" followed by its value) is read whole:
// each argument is then an option, its value, or the port argument (one
// argument beginning with "/", which PortSelect judges as ever), and
// anything else ("--monitr", "--Read", "-m", "2", a second port argument)
// is refused as PortSelect refuses it: "Parameter error" with status 1.
// Names are matched whole and case for case; no abbreviation is taken.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace entry {

// The exit status of a documented option with a bad value, or in a
// combination that means nothing (after one line on standard error).
constexpr int kBadOptionStatus = 2;

struct LongOption {
  // The program's own name for the option (a value of its enum), by which
  // it tells the options it was given apart.
  int id;
  const char* name;   // without the leading "--": "monitor", "set-th"
  const char* value;  // its value's name for --help ("T", "C|F"); nullptr: takes none
  // For --help: what the option does, one sentence without a line end
  // (the usage wraps it).
  const char* help;
  char short_name = '\0';  // 'h' for "-h" beside "--help"; only the way in has one
};

// One option as given, in the order of the command line.
struct GivenOption {
  const LongOption* option;  // a row of the table
  std::string_view value;    // empty for an option without one
  std::string text;          // as typed, value included: "--rate=abc", "--rate abc"

  int id() const { return option->id; }
};

struct SplitCommandLine {
  bool names_options = false;  // false: the command line is PortSelect's alone
  // An argument that is neither an option of the table, its value, nor the
  // one port argument: the caller answers "Parameter error" (status 1).
  bool rejected = false;
  const char* port_argument = nullptr;  // "/2", or none
  std::vector<GivenOption> options;     // each option at most once
  // An option used wrongly ("--monitor=1", "--rate" with no value, an option
  // given twice), as a message (the caller's status 2).
  std::string misuse;

  // The option of that name as given, or nullptr.
  const GivenOption* Find(std::string_view name) const;
};

// Splits argv[1..]. Ends nothing and prints nothing: a refused argument is
// `rejected`; an option given a value it does not take, none when it needs
// one, or a second time, is `misuse`; either leaves `options` unfinished.
SplitCommandLine SplitLongOptions(int argc, char** argv, std::span<const LongOption> table);

// PortSelect on the port argument alone (none: port 1).
void SelectPortOf(const SplitCommandLine& line, char* program_name);

// "--name", "--name=VALUE" or "-h, --name": the option as --help shows it.
std::string OptionLabel(const LongOption& option);

}  // namespace entry
