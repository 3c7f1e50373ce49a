// SPDX-License-Identifier: MIT
// A breach of a device's protocol or timing, as the simulated add-on records
// it. Models never print: they log here and the log is read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct Violation {
  std::uint64_t time_us;  // when it happened, on the board's clock
  std::string device;     // "lcd", "ds1620" or "port"
  std::string what;       // one line, e.g. "E pulse of 120 ns, shorter than 230 ns"
};

using ViolationLog = std::vector<Violation>;

// A program that breaks the protocol in a loop must not eat the memory: after
// this many entries one last entry says so and further ones are dropped.
constexpr std::size_t kMaxViolations = 1000;

// Appends to *log (nullptr: drops it), keeping to kMaxViolations.
void RecordViolation(ViolationLog* log, std::uint64_t time_us, const char* device,
                     std::string what);

}  // namespace sim
