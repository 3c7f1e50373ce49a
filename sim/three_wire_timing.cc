// SPDX-License-Identifier: MIT
#include "sim/three_wire_timing.h"

#include <cstdio>

#include "sim/datasheet_timing.h"

namespace sim {
namespace {

using namespace ds1620_timing;

constexpr const char* kRuleNames[] = {
    "CLK low for at least 285 ns (tCL)",
    "CLK high for at least 285 ns (tCH)",
    "first CLK edge at least 100 ns after /RST rises (tCC)",
    "/RST falling at least 40 ns after the last CLK edge (tCCH)",
    "/RST low for at least 125 ns between transactions (tCWH)",
    "DQ set up at least 35 ns before CLK rises (tDC)",
    "DQ held at least 40 ns after CLK rises (tCDH)",
};

}  // namespace

bool ThreeWireTiming::Shorter(Picoseconds from, Picoseconds to, Picoseconds minimum, Rule rule) {
  const Verdict v = JudgeAtLeast(to - from, minimum, period_);
  if (v == Verdict::kUndecided && !(undecided_seen_ & (1u << rule))) {
    undecided_seen_ |= 1u << rule;
    undecided_.push_back(kRuleNames[rule]);
  }
  return v == Verdict::kBroken;
}

void ThreeWireTiming::Log(Picoseconds t, const char* fmt, Picoseconds measured,
                          Picoseconds minimum) {
  char buf[200];
  std::snprintf(buf, sizeof buf, fmt, FormatMeasured(measured).c_str(),
                FormatDuration(minimum).c_str());
  RecordViolation(log_, t / kPsPerUs, "ds1620", buf);
}

void ThreeWireTiming::OnPins(bool rst, bool clk, bool dq, bool pc_sends, Picoseconds t) {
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
    if (rst_fell_before_ && Shorter(rst_fell_, t, kTcwh, kRstInactive)) {
      Log(t, "/RST low for %s between transactions, shorter than %s (tCWH)", t - rst_fell_, kTcwh);
    }
    rst_rose_ = t;
    rst_rose_seen_ = true;
    clk_edge_seen_ = clk_fell_seen_ = clk_rose_seen_ = dq_changed_seen_ = false;
    rise_took_pc_bit_ = false;
  }
  // DQ first: a change with the CLK rise itself is no set-up at all.
  if (dq_changes && in_transaction) {
    if (clk_rose_seen_ && rise_took_pc_bit_ && !clk_rises &&
        Shorter(clk_rose_, t, kTcdh, kDqHold)) {
      Log(t, "DQ changed %s after CLK rose, hold time is %s (tCDH)", t - clk_rose_, kTcdh);
    }
    dq_changed_ = t;
    dq_changed_seen_ = true;
  }
  if ((clk_rises || clk_falls) && clk_in_transaction) {
    if (rst_rose_seen_ && !clk_edge_seen_ && Shorter(rst_rose_, t, kTcc, kRstToClk)) {
      Log(t, "first CLK edge %s after /RST rose, set-up time is %s (tCC)", t - rst_rose_, kTcc);
    }
    if (clk_rises) {
      if (clk_fell_seen_ && Shorter(clk_fell_, t, kTcl, kClkLow)) {
        Log(t, "CLK low for %s, shorter than %s (tCL)", t - clk_fell_, kTcl);
      }
      if (pc_sends && dq_changed_seen_ && Shorter(dq_changed_, t, kTdc, kDqSetup)) {
        Log(t, "DQ changed %s before CLK rose, set-up time is %s (tDC)", t - dq_changed_, kTdc);
      }
      clk_rose_ = t;
      clk_rose_seen_ = true;
      rise_took_pc_bit_ = pc_sends;
    } else {
      if (clk_rose_seen_ && Shorter(clk_rose_, t, kTch, kClkHigh)) {
        Log(t, "CLK high for %s, shorter than %s (tCH)", t - clk_rose_, kTch);
      }
      clk_fell_ = t;
      clk_fell_seen_ = true;
    }
    clk_edge_ = t;
    clk_edge_seen_ = true;
  }
  if (rst_falls) {
    if (clk_edge_seen_ && Shorter(clk_edge_, t, kTcch, kClkToRst)) {
      Log(t, "/RST fell %s after the last CLK edge, hold time is %s (tCCH)", t - clk_edge_, kTcch);
    }
    rst_fell_ = t;
    rst_fell_before_ = true;
    rst_rose_seen_ = false;
  }
  rst_ = rst;
  clk_ = clk;
  dq_ = dq;
}

std::vector<std::string> ThreeWireTiming::TakeUndecided() {
  std::vector<std::string> out;
  out.swap(undecided_);
  return out;
}

}  // namespace sim
