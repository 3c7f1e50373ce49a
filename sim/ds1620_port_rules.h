// SPDX-License-Identifier: MIT
// The DS1620's three-wire port timing (2.7-5.5 V), one row per rule of the
// data sheet's AC table (sim/datasheet_timing.h holds the figures).
#pragma once

#include "sim/datasheet_timing.h"
#include "sim/timing_rules.h"

namespace sim {

enum Ds1620PortRule {
  kPortTcl,
  kPortTch,
  kPortTcc,
  kPortTcch,
  kPortTcwh,
  kPortTdc,
  kPortTcdh,
  kPortTcdd,
  kDs1620PortRules
};

inline constexpr TimingRule kDs1620PortTiming[kDs1620PortRules] = {
    {"tCL", ds1620_timing::kTcl, false, "CLK falls", "CLK rises", "CLK low for at least %s (tCL)",
     "CLK low for %s, shorter than %s (tCL)"},
    {"tCH", ds1620_timing::kTch, false, "CLK rises", "CLK falls", "CLK high for at least %s (tCH)",
     "CLK high for %s, shorter than %s (tCH)"},
    {"tCC", ds1620_timing::kTcc, false, "/RST rises", "the first CLK edge",
     "first CLK edge at least %s after /RST rises (tCC)",
     "first CLK edge %s after /RST rose, set-up time is %s (tCC)"},
    {"tCCH", ds1620_timing::kTcch, false, "the last CLK edge", "/RST falls",
     "/RST falling at least %s after the last CLK edge (tCCH)",
     "/RST fell %s after the last CLK edge, hold time is %s (tCCH)"},
    {"tCWH", ds1620_timing::kTcwh, false, "/RST falls", "/RST rises",
     "/RST low for at least %s between transactions (tCWH)",
     "/RST low for %s between transactions, shorter than %s (tCWH)"},
    {"tDC", ds1620_timing::kTdc, false, "DQ changes (the PC's bit)", "CLK rises",
     "DQ set up at least %s before CLK rises (tDC)",
     "DQ changed %s before CLK rose, set-up time is %s (tDC)"},
    {"tCDH", ds1620_timing::kTcdh, false, "CLK rises (taking the PC's bit)", "DQ changes",
     "DQ held at least %s after CLK rises (tCDH)",
     "DQ changed %s after CLK rose, hold time is %s (tCDH)"},
    {"tCDD", ds1620_timing::kTcdd, true, "CLK falls (the chip sending)", "DQ shows the chip's bit",
     "DQ valid at most %s after CLK falls while the DS1620 sends (tCDD)",
     "DQ valid %s after CLK fell, later than %s (tCDD)"},
};

}  // namespace sim
