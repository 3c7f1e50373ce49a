// SPDX-License-Identifier: MIT
// lptcheck run as a program from the tests: its exit status, its lines
// and, with --json, the lines read as JSON; and finding sigrok-cli.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/json_value.h"

namespace lptcheck_test {

using testsupport::Json;

constexpr std::chrono::seconds kWait{30};  // generous: CI machines may be loaded

struct Lptcheck {
  int status = -1;
  std::vector<std::string> lines;  // standard output, line by line
  std::vector<Json> events;        // with --json: the same, read
  std::string errors;
};

// Runs build/bin/lptcheck with `args` and its standard input closed.
Lptcheck RunLptcheck(const std::vector<std::string>& args);

// A string's code points as one char each.
std::string Text(const Json& j);

// The events of one kind ("violation", "summary", ...).
std::vector<const Json*> Of(const Lptcheck& r, const std::string& event);

// The full path of a program on PATH; "" when there is none.
std::string FindOnPath(const std::string& program);

}  // namespace lptcheck_test
