// SPDX-License-Identifier: MIT
#include "sim/shared_line.h"

namespace sim {

// Logs an E pulse with /RST high at either edge, keeping the rise's /RST level until the fall so
// each pulse logs once.
void SharedLineCheck::OnPins(bool e, bool rst, std::uint64_t t_us, ViolationLog* log) {
  if (!seen_) {
    seen_ = true;
    e_ = e;
    return;
  }
  if (e == e_) return;
  if (e) {
    rose_in_transaction_ = rst;
  } else if (rose_in_transaction_ || rst) {
    RecordViolation(log, t_us, "lcd", "E pulse while a DS1620 transaction is open (/RST high)");
  }
  e_ = e;
}

}  // namespace sim
