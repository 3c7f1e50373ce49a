// SPDX-License-Identifier: MIT
// The board the LPTSIM_* settings describe: its ports and LCD width, the
// DS1620 sensing what LPTSIM_TEMP says, its EEPROM in the file
// LPTSIM_EEPROM names (memory only for ""), its waveform to the
// LPTSIM_TRACE file (none for ""). What the files say at their opening comes
// out of the board's TakeMessages.
#pragma once

#include "sim/board.h"
#include "simport/sim_settings.h"

namespace simport {

sim::BoardConfig BoardConfigFromSettings(const SimSettings& settings);

inline sim::Board MakeBoard(const SimSettings& settings) {
  return sim::Board(BoardConfigFromSettings(settings));
}

}  // namespace simport
