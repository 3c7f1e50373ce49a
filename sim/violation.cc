// SPDX-License-Identifier: MIT
#include "sim/violation.h"

namespace sim {

void RecordViolation(ViolationLog* log, std::uint64_t time_us, const char* device,
                     std::string what) {
  // The log stops at kMaxViolations + 1 entries: the extra one is the notice below, stamped with
  // the time of the first violation dropped.
  if (log == nullptr || log->size() > kMaxViolations) return;
  if (log->size() == kMaxViolations) {
    log->push_back({time_us, "port", "more violations follow; not recorded"});
    return;
  }
  log->push_back({time_us, device, std::move(what)});
}

}  // namespace sim
