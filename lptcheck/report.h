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

// Times are in units of `tick_fs` femtoseconds (the capture's timescale),
// which also sets how many decimals the text's times get.
std::unique_ptr<Report> MakeTextReport(std::FILE* out, bool quiet, sim::Femtoseconds tick_fs);
std::unique_ptr<Report> MakeJsonReport(std::FILE* out, bool quiet, sim::Femtoseconds tick_fs);

// LCD codes as text: printable ASCII as it is, `"` and `\` escaped, every
// other code as \xNN.
std::string QuoteCodes(const std::string& codes);
void AppendQuotedCodes(std::string* out, const std::string& codes);

// t ticks of `tick_fs` in seconds with `decimals` places ("0.001250"),
// exactly, cut (not rounded) after the 15th.
std::string FormatSeconds(sim::Ticks t, sim::Femtoseconds tick_fs, int decimals);
void AppendSeconds(std::string* out, sim::Ticks t, sim::Femtoseconds tick_fs, int decimals);
// The decimals that show every unit of a timescale: 15 at 1 fs, 0 from 1 s.
int SecondsDecimals(sim::Femtoseconds tick_fs);
// n followed by `zeros` zeros (n * 10^zeros, without forming the product).
void AppendScaled(std::string* out, unsigned long long n, int zeros);
int ZerosOf(sim::Femtoseconds power_of_ten);

// n in decimal; v in upper-case hex with at least `width` digits, as
// printf's %0*X gives them. Appended, so that a line is built in one
// string kept from event to event.
void AppendDecimal(std::string* out, unsigned long long n);
void AppendHex(std::string* out, unsigned v, int width);
// x with one decimal, as printf's %.1f gives it.
void AppendOneDecimal(std::string* out, double x);

}  // namespace lptcheck
