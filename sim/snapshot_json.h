// SPDX-License-Identifier: MIT
// The state of the whole add-on as one JSON object (the LPTSIM_DUMP format),
// for tests and outside scripts:
// {"time_us", "port": {"base", "data", "control", "status", "writes", "reads"},
//  "lcd": {"visible": [line 1, line 2], "ddram": [[40 codes], [40 codes]],
//          "address", "shift", "display", "cursor", "blink", "increment",
//          "eight_bit", "two_lines", "instructions", "characters", "columns"},
//  "ds1620": {"temperature", "th", "tl", "config", "converting", "thigh",
//             "tlow", "tcom", "transactions"},
//  "violations": [{"time_us", "device", "what"}]}
// Temperatures are half-degree counts. Each code of "visible" is the Unicode
// code point of the same value.
#pragma once

#include <cstdint>
#include <string>

#include "sim/board.h"

namespace sim {

// The board as it stands, written as the snapshot of time t_us; it changes
// nothing.
std::string SnapshotJson(const Board& board, std::uint64_t t_us);

// The snapshot an observer takes at t_us: the devices are first brought to
// t_us (Board::AdvanceTo), so that it shows the conversions finished by then.
inline std::string TakeSnapshot(Board& board, std::uint64_t t_us) {
  board.AdvanceTo(t_us);
  return SnapshotJson(board, t_us);
}

}  // namespace sim
