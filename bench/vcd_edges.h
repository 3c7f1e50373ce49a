// SPDX-License-Identifier: MIT
// The times at which one wire of a VCD waveform (sim/vcd_trace.h's format:
// one-character identifiers declared by $var lines, "#t" time lines, "0x" /
// "1x" value lines) rose or fell: how the benchmarks read the periods of the
// real binaries off the pins, as a logic analyser would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct WireEdges {
  std::vector<std::uint64_t> rises;  // microseconds
  std::vector<std::uint64_t> falls;
};

// The edges of the wire named `wire` (for example "RST" or "E") in the file;
// empty when the file or the wire is missing.
WireEdges ReadWireEdges(const std::string& path, const std::string& wire);

// The differences between element i and i + step, in milliseconds, for every
// i from `skip` on.
std::vector<double> PeriodsMs(const std::vector<std::uint64_t>& times, std::size_t skip,
                              std::size_t step);

}  // namespace bench
