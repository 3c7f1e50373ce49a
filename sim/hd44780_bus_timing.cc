// SPDX-License-Identifier: MIT
#include "sim/hd44780_bus_timing.h"

namespace sim {

// Picks the rule column, drops remembered edges and words the RS breaches that the inline OnPins
// finds; the checker starts without rules, so the constructor sets a column at once.
Hd44780BusTiming::Hd44780BusTiming(ViolationLog* log)
    : checker_("lcd", log, nullptr, 0), log_(log) {
  SetColumn(kHd44780Below45V);
}

void Hd44780BusTiming::SetColumn(const Hd44780WriteTiming& column) {
  const auto rules = Hd44780BusRulesFor(column);
  checker_.SetRules(rules.data(), rules.size());
  // Figures are in femtoseconds, hence a tick of 1 here whatever the capture's tick.
  figures_[0] = FormatDuration(rules[kBusTas].figure, 1);
  figures_[1] = FormatDuration(rules[kBusTah].figure, 1);
}

// The pin levels and seen_ stay, so the next OnPins still detects edges.
void Hd44780BusTiming::ForgetHistory() {
  e_fell_before_ = false;
  write_fell_before_ = false;
  e_rose_before_ = false;
  rs_changed_before_ = false;
  data_changed_before_ = false;
}

void Hd44780BusTiming::RsChangedWhileEHigh(Ticks t) {
  RecordViolation(
      log_, checker_.tick().Microseconds(t), "lcd",
      "RS changed while E was high (RS must be stable from " + figures_[0] + " before E rises)");
}

void Hd44780BusTiming::RsChangedAtTheFall(Ticks t) {
  // Both times are t, a hold of zero; an undecided verdict logs no violation here.
  if (checker_.JudgeQuietly(kBusTah, t, t) == Verdict::kBroken) {
    RecordViolation(log_, checker_.tick().Microseconds(t), "lcd",
                    "RS changed at the falling edge of E, hold time is " + figures_[1]);
  }
}

}  // namespace sim
