// SPDX-License-Identifier: MIT
// The two ways lptcheck prints its events and summary:
//   text  one line per event, its time first in seconds;
//   JSON  one object per line (for scripts), the same fields by name.
// Quiet: only violations, rules not checked and the summary.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "lptcheck/event.h"

namespace lptcheck {

// `timescale` sets how many decimals the times get.
std::unique_ptr<Report> MakeTextReport(std::FILE* out, bool quiet, sim::Picoseconds timescale);
std::unique_ptr<Report> MakeJsonReport(std::FILE* out, bool quiet);

// LCD codes as text: printable ASCII as it is, `"` and `\` escaped, every
// other code as \xNN.
std::string QuoteCodes(const std::string& codes);
void AppendQuotedCodes(std::string* out, const std::string& codes);

// t in seconds with `decimals` places ("0.001250").
std::string FormatSeconds(sim::Picoseconds t, int decimals);
void AppendSeconds(std::string* out, sim::Picoseconds t, int decimals);

// n in decimal; v in upper-case hex with at least `width` digits, as
// printf's %0*X gives them. Appended, so that a line is built in one
// string kept from event to event.
void AppendDecimal(std::string* out, unsigned long long n);
void AppendHex(std::string* out, unsigned v, int width);
// x with one decimal, as printf's %.1f gives it.
void AppendOneDecimal(std::string* out, double x);

}  // namespace lptcheck
