// SPDX-License-Identifier: MIT
// The DS1620's timing (2.7-5.5 V), one row per rule: the three-wire port's
// AC table and the conversion and EEPROM write times the host must wait
// (sim/datasheet_timing.h holds the figures).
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
  kPortTtc,
  kPortTwr,
  kDs1620PortRules
};

inline constexpr TimingRule kDs1620PortTiming[kDs1620PortRules] = {
    {"tCL", ds1620_timing::kTcl, false, "CLK falls", "CLK rises", "CLK low for at least %s (tCL)",
     "CLK low for %s, shorter than %s (tCL)", 0},
    {"tCH", ds1620_timing::kTch, false, "CLK rises", "CLK falls", "CLK high for at least %s (tCH)",
     "CLK high for %s, shorter than %s (tCH)", 0},
    {"tCC", ds1620_timing::kTcc, false, "/RST rises", "the first CLK edge",
     "first CLK edge at least %s after /RST rises (tCC)",
     "first CLK edge %s after /RST rose, set-up time is %s (tCC)", 0},
    {"tCCH", ds1620_timing::kTcch, false, "the last CLK edge", "/RST falls",
     "/RST falling at least %s after the last CLK edge (tCCH)",
     "/RST fell %s after the last CLK edge, hold time is %s (tCCH)", 0},
    {"tCWH", ds1620_timing::kTcwh, false, "/RST falls", "/RST rises",
     "/RST low for at least %s between transactions (tCWH)",
     "/RST low for %s between transactions, shorter than %s (tCWH)", 0},
    {"tDC", ds1620_timing::kTdc, false, "DQ changes (the PC's bit)", "CLK rises",
     "DQ set up at least %s before CLK rises (tDC)",
     "DQ changed %s before CLK rose, set-up time is %s (tDC)", 0},
    {"tCDH", ds1620_timing::kTcdh, false, "CLK rises (taking the PC's bit)", "DQ changes",
     "DQ held at least %s after CLK rises (tCDH)",
     "DQ changed %s after CLK rose, hold time is %s (tCDH)", 0},
    {"tCDD", ds1620_timing::kTcdd, true, "CLK falls (the chip sending)", "DQ shows the chip's bit",
     "DQ valid at most %s after CLK falls while the DS1620 sends (tCDD)",
     "DQ valid %s after CLK fell, later than %s (tCDD)", 0},
    // The conversion takes up to tTC: a read must wait that long.
    {"tTC", ds1620_timing::kTtc, false,
     "the conversion starts (the start convert command's 8th CLK rise, or CLK falling outside a "
     "transaction with CPU clear)",
     "the read temperature command's 8th CLK rise",
     "temperature read at least %s after the conversion started (tTC)",
     "temperature read %s after the conversion started, before it can have ended (up to %s, tTC)",
     kFsPerMs},
    // The EEPROM write takes up to tWR: the next must wait that long.
    {"tWR", ds1620_timing::kTwr, false, "/RST falls ending a write (the EEPROM write starts)",
     "/RST rises for the next write command",
     "EEPROM write started at least 10 ms after the last began (tWR)",
     "EEPROM write started while one is in progress (/RST rose %s after the last write began; it "
     "takes 10 ms)",
     0},
};

}  // namespace sim
