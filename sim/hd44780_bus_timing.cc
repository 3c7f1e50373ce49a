// SPDX-License-Identifier: MIT
#include "sim/hd44780_bus_timing.h"

namespace sim {

Hd44780BusTiming::Hd44780BusTiming(ViolationLog* log)
    : checker_("lcd", log, nullptr, 0), log_(log) {
  SetColumn(kHd44780Below45V);
}

void Hd44780BusTiming::SetColumn(const Hd44780WriteTiming& column) {
  const auto rules = Hd44780BusRulesFor(column);
  checker_.SetRules(rules.data(), rules.size());
  figures_[0] = FormatDuration(rules[kBusTas].figure, 1);
  figures_[1] = FormatDuration(rules[kBusTah].figure, 1);
}

void Hd44780BusTiming::ForgetHistory() {
  e_fell_before_ = false;
  e_rose_before_ = false;
  rs_changed_before_ = false;
  data_changed_before_ = false;
}

void Hd44780BusTiming::OnPins(bool e, bool rs, std::uint8_t data, Ticks t) {
  if (!seen_) {
    seen_ = true;
    e_ = e;
    rs_ = rs;
    data_ = data;
    return;
  }
  const bool rs_changed = rs != rs_;
  const bool data_changed = data != data_;
  const bool e_rises = e && !e_;
  const bool e_falls = !e && e_;
  if (rs_changed) {
    if (e_ && !e_falls) {
      RecordViolation(log_, checker_.tick().Microseconds(t), "lcd",
                      "RS changed while E was high (RS must be stable from " + figures_[0] +
                          " before E rises)");
    } else if (!e_ && e_fell_before_) {
      checker_.Judge(kBusTah, e_fell_, t);
    }
    rs_changed_ = t;
    rs_changed_before_ = true;
  }
  if (data_changed) {
    if (!e_ && e_fell_before_) checker_.Judge(kBusTh, e_fell_, t);
    data_changed_ = t;
    data_changed_before_ = true;
  }
  if (e_rises) {
    if (rs_changed_before_) checker_.Judge(kBusTas, rs_changed_, t);
    if (e_rose_before_) checker_.Judge(kBusTcycE, e_rose_, t);
    e_rose_ = t;
    e_rose_before_ = true;
  }
  e_ = e;
  rs_ = rs;
  data_ = data;
  if (e_falls) {
    // E high since before the first pins has no rise to measure from.
    if (e_rose_before_) checker_.Judge(kBusPweh, e_rose_, t);
    // RS changing with the fall itself: no hold at all, said as such.
    if (rs_changed && checker_.JudgeQuietly(kBusTah, t, t) == Verdict::kBroken) {
      RecordViolation(log_, checker_.tick().Microseconds(t), "lcd",
                      "RS changed at the falling edge of E, hold time is " + figures_[1]);
    }
    if (data_changed_before_) checker_.Judge(kBusTdsw, data_changed_, t);
    e_fell_ = t;
    e_fell_before_ = true;
  }
}

}  // namespace sim
