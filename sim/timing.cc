#include "sim/timing.h"

namespace sim {

std::string FormatDuration(Picoseconds d) {
  if (d % kPsPerUs == 0) return std::to_string(d / kPsPerUs) + " us";
  if (d % kPsPerNs == 0) return std::to_string(d / kPsPerNs) + " ns";
  return std::to_string(d) + " ps";
}

}  // namespace sim
