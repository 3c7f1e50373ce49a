// SPDX-License-Identifier: MIT
#include "sim/three_wire_timing.h"

#include "sim/ds1620_port_rules.h"

namespace sim {

ThreeWireTiming::ThreeWireTiming(ViolationLog* log)
    : checker_("ds1620", log, kDs1620PortTiming, kDs1620PortRules) {}

void ThreeWireTiming::OnPins(bool rst, bool clk, bool dq, bool pc_sends, Ticks t) {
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

}  // namespace sim
