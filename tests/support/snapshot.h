// SPDX-License-Identifier: MIT
// The simulator's snapshot of the add-on (the LPTSIM_DUMP file a program on
// the simulated backend writes however it ends), read back for checks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/json_value.h"

namespace testsupport {

// The snapshot in the file at `path`. nullopt when the file is missing, is
// not JSON, or lacks a part of the snapshot's layout (a section, a field, or
// a field of another kind); *why, when given, then says which and where.
// Once read, every documented field is there with its kind, so a check of
// one cannot pass on a field that is missing.
std::optional<Json> ReadSnapshot(const std::string& path, std::string* why = nullptr);

// Code points as one char each. The snapshot writes each LCD code (0-255)
// as the code point of the same value.
std::string Codes(const std::u32string& text);

// The LCD's visible window, one string a line.
std::vector<std::string> VisibleLines(const Json& snapshot);

// Line 0 or 1 of the LCD's display memory: its 40 codes.
std::string DdramLine(const Json& snapshot, int line);

// What each violation says, one a line; empty when there is none.
std::string Violations(const Json& snapshot);

}  // namespace testsupport
