// SPDX-License-Identifier: MIT
// One run of lptcheck over an open input: read, decode, report.
#pragma once

#include <cstdio>

#include "lptcheck/options.h"

namespace lptcheck {

constexpr int kExitClean = 0;       // no rule broken
constexpr int kExitViolation = 1;   // a rule broken
constexpr int kExitUnreadable = 2;  // the file cannot be read or is malformed
constexpr int kExitNotWritten = 1;  // the report could not be written (a full disk)

// Reads the capture on fd as `options` say, prints the events and summary on
// out and a malformed file's one line on err (or why out could not take the
// report); the exit status.
int Check(int fd, const Options& options, std::FILE* out, std::FILE* err);

}  // namespace lptcheck
