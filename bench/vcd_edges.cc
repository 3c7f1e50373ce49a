// SPDX-License-Identifier: MIT
#include "bench/vcd_edges.h"

#include <fstream>

namespace bench {

WireEdges ReadWireEdges(const std::string& path, const std::string& wire) {
  WireEdges edges;
  std::ifstream in(path);
  std::string line;
  char id = 0;
  // "$var wire 1 <id> <name> $end"
  while (std::getline(in, line)) {
    // The prefix fills columns 0 to 11, so the identifier is at 12 and the name starts at 14;
    // comparing the space after it keeps "E" from matching "EN".
    if (line.rfind("$var wire 1 ", 0) == 0 && line.size() > 14 &&
        line.compare(14, wire.size() + 1, wire + " ") == 0) {
      id = line[12];
    }
    if (line.rfind("$enddefinitions", 0) == 0) break;
  }
  // Still 0 when the file did not open or declares no such wire.
  if (id == 0) return edges;
  std::uint64_t t = 0;
  int level = -1;  // unknown until $dumpvars gives it
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '#' && line.size() > 1 && line[1] >= '0' && line[1] <= '9') {
      t = std::stoull(line.substr(1));
    } else if (line.size() == 2 && line[1] == id && (line[0] == '0' || line[0] == '1')) {
      const int now = line[0] - '0';
      // The first value only replaces -1, so it counts as no edge.
      if (level == 0 && now == 1) edges.rises.push_back(t);
      if (level == 1 && now == 0) edges.falls.push_back(t);
      level = now;
    }
  }
  return edges;
}

std::vector<double> PeriodsMs(const std::vector<std::uint64_t>& times, std::size_t skip,
                              std::size_t step) {
  std::vector<double> out;
  // Spans do not overlap: with five times, skip 1 and step 2, only times[3] - times[1] is taken. A
  // step of 0 would never end.
  for (std::size_t i = skip; i + step < times.size(); i += step) {
    out.push_back(static_cast<double>(times[i + step] - times[i]) / 1000.0);
  }
  return out;
}

}  // namespace bench
