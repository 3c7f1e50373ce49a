// SPDX-License-Identifier: MIT
// The DS1620's three-wire port judged by the rules of its data sheet
// (sim/ds1620_port_rules.h): CLK low and high (tCL, tCH), /RST rising to the
// first CLK edge (tCC), the last CLK edge to /RST falling (tCCH), /RST low
// between transactions (tCWH), and the PC's DQ bits set up before the CLK
// rise that samples them and held after it (tDC, tCDH). Times are known to
// within a sample period (sim/timing.h): a rule it cannot decide is named
// once as not checked, never taken as held.
#pragma once

#include <string>
#include <vector>

#include "sim/ds1620_port_rules.h"
#include "sim/timing.h"
#include "sim/timing_rules.h"
#include "sim/violation.h"

namespace sim {

class ThreeWireTiming {
 public:
  explicit ThreeWireTiming(ViolationLog* log);

  void SetSamplePeriod(Ticks period) { checker_.SetSamplePeriod(period); }
  void SetTickLength(const TickLength& tick) { checker_.SetTickLength(tick); }

  // The levels of /RST, CLK and DQ at t, on every change; pc_sends says
  // that the bit on DQ now is the PC's (the command and written data). The
  // first call gives the levels there have been before. Each interval is
  // judged by its row of ds1620_port_rules.h.
  // Inline: it runs on every edge of a capture.
  [[gnu::always_inline]] void OnPins(bool rst, bool clk, bool dq, bool pc_sends, Ticks t) {
    if (!seen_) {
      seen_ = true;
      rst_ = rst;
      clk_ = clk;
      dq_ = dq;
      return;
    }
    const bool rst_rises = rst && !rst_;
    const bool rst_falls = !rst && rst_;
    const bool clk_rises = clk && !clk_;
    const bool clk_falls = !clk && clk_;
    const bool dq_changes = dq != dq_;
    const bool in_transaction = rst_ && rst;
    // A CLK edge at the very time /RST rises or falls is no bit, but it is
    // an edge of the transaction for tCC and tCCH: 0 ns from /RST.
    const bool clk_in_transaction = rst_ || rst;

    if (rst_rises) {
      if (rst_fell_before_) checker_.Judge(kPortTcwh, rst_fell_, t);
      rst_rose_ = t;
      rst_rose_seen_ = true;
      clk_edge_seen_ = clk_fell_seen_ = clk_rose_seen_ = dq_changed_seen_ = false;
      rise_took_pc_bit_ = false;
    }
    // DQ first: a change with the CLK rise itself is no set-up at all.
    if (dq_changes && in_transaction) {
      if (clk_rose_seen_ && rise_took_pc_bit_ && !clk_rises) {
        checker_.Judge(kPortTcdh, clk_rose_, t);
      }
      dq_changed_ = t;
      dq_changed_seen_ = true;
    }
    if ((clk_rises || clk_falls) && clk_in_transaction) {
      if (rst_rose_seen_ && !clk_edge_seen_) checker_.Judge(kPortTcc, rst_rose_, t);
      if (clk_rises) {
        if (clk_fell_seen_) checker_.Judge(kPortTcl, clk_fell_, t);
        if (pc_sends && dq_changed_seen_) checker_.Judge(kPortTdc, dq_changed_, t);
        clk_rose_ = t;
        clk_rose_seen_ = true;
        rise_took_pc_bit_ = pc_sends;
      } else {
        if (clk_rose_seen_) checker_.Judge(kPortTch, clk_rose_, t);
        clk_fell_ = t;
        clk_fell_seen_ = true;
      }
      clk_edge_ = t;
      clk_edge_seen_ = true;
    }
    if (rst_falls) {
      if (clk_edge_seen_) checker_.Judge(kPortTcch, clk_edge_, t);
      rst_fell_ = t;
      rst_fell_before_ = true;
      rst_rose_seen_ = false;
    }
    rst_ = rst;
    clk_ = clk;
    dq_ = dq;
  }

  // The rules left undecided since the last call, each once in its life.
  std::vector<std::string> TakeUndecided() { return checker_.TakeUndecided(); }
  bool HasUndecided() const { return checker_.HasUndecided(); }

 private:
  RuleChecker checker_;

  bool seen_ = false;
  bool rst_ = false;
  bool clk_ = false;
  bool dq_ = false;
  // Within the open transaction: when each happened, if it has.
  Ticks rst_rose_ = 0;
  bool rst_rose_seen_ = false;  // the open transaction's start was seen
  bool rst_fell_before_ = false;
  Ticks rst_fell_ = 0;
  bool clk_edge_seen_ = false;
  Ticks clk_edge_ = 0;
  bool clk_fell_seen_ = false;
  Ticks clk_fell_ = 0;
  bool clk_rose_seen_ = false;
  Ticks clk_rose_ = 0;
  bool rise_took_pc_bit_ = false;
  bool dq_changed_seen_ = false;
  Ticks dq_changed_ = 0;
};

}  // namespace sim
