// SPDX-License-Identifier: MIT
#include "sim/shared_line.h"

namespace sim {

// OnPins calls this at E's fall, so each offending pulse is logged once.
void SharedLineCheck::PulseInTransaction(std::uint64_t t_us, ViolationLog* log) {
  RecordViolation(log, t_us, "lcd", "E pulse while a DS1620 transaction is open (/RST high)");
}

}  // namespace sim
