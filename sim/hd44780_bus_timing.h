// SPDX-License-Identifier: MIT
// The HD44780's bus judged by the rules of its data sheet's bus timing
// table (sim/hd44780_bus_rules.h) for one supply column: E high (PWEH) and
// the E cycle (tcycE), RS set up before E rises and held after it falls
// (tAS, tAH) and stable while E is high, the data set up before E falls
// and held after it (tDSW, tH); on a read pulse (R/W high) the rules of E
// and RS alone, the controller then driving the data. The instruction
// model (sim/hd44780.h)
// hands it every change of E, RS and D0-D7 before it acts on them. Times
// are known to within a sample period (sim/timing.h): a rule the period
// cannot decide is named once as not checked, never taken as held.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/datasheet_timing.h"
#include "sim/hd44780_bus_rules.h"
#include "sim/timing_rules.h"
#include "sim/violation.h"

namespace sim {

class Hd44780BusTiming {
 public:
  explicit Hd44780BusTiming(ViolationLog* log);

  void SetSamplePeriod(Ticks period) { checker_.SetSamplePeriod(period); }
  void SetTickLength(const TickLength& tick) { checker_.SetTickLength(tick); }
  // The supply column to judge by; the 2.7-4.5 V one unless told.
  void SetColumn(const Hd44780WriteTiming& column);

  // E, RS and D0-D7 at t, on every change; the first call gives the levels
  // there have been since power-on. `read`: the E pulse under way (or just
  // ended) has R/W high, so the controller drives D0-D7 and only the rules
  // of E and RS apply to it (PWEH, tcycE, tAS, tAH), not the data's (tDSW,
  // tH). Inline: it runs on every edge of a capture.
  void OnPins(bool e, bool rs, std::uint8_t data, Ticks t, bool read = false) {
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
        RsChangedWhileEHigh(t);
      } else if (!e_ && e_fell_before_) {
        checker_.Judge(kBusTah, e_fell_, t);
      }
      rs_changed_ = t;
      rs_changed_before_ = true;
    }
    if (data_changed) {
      if (!e_ && write_fell_before_) checker_.Judge(kBusTh, e_fell_, t);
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
      if (rs_changed) RsChangedAtTheFall(t);
      if (data_changed_before_ && !read) checker_.Judge(kBusTdsw, data_changed_, t);
      e_fell_ = t;
      e_fell_before_ = true;
      write_fell_before_ = !read;
    }
  }
  // A clock that went back leaves an unknown gap, taken as a long one:
  // nothing before it is recent any more.
  void ForgetHistory();

  std::vector<std::string> TakeUndecided() { return checker_.TakeUndecided(); }
  bool HasUndecided() const { return checker_.HasUndecided(); }

 private:
  // What RS changing with E high, or with its fall, breaks.
  [[gnu::cold]] void RsChangedWhileEHigh(Ticks t);
  [[gnu::cold]] void RsChangedAtTheFall(Ticks t);

  RuleChecker checker_;
  ViolationLog* log_;
  // tAS and tAH as the messages of RS changing with E high or falling say them.
  std::array<std::string, 2> figures_;

  bool seen_ = false;
  bool e_ = false;
  bool rs_ = false;
  std::uint8_t data_ = 0;
  Ticks e_rose_ = 0;
  bool e_rose_before_ = false;
  Ticks e_fell_ = 0;
  bool e_fell_before_ = false;
  bool write_fell_before_ = false;  // the last fall ended a write: its data is held (tH)
  Ticks rs_changed_ = 0;
  bool rs_changed_before_ = false;
  Ticks data_changed_ = 0;
  bool data_changed_before_ = false;
};

}  // namespace sim
