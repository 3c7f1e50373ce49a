// A breach of a device's protocol or timing, as the simulated add-on records
// it. Models never print: they log here and the log is read back.
#pragma once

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

}  // namespace sim
