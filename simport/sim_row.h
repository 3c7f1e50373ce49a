// SPDX-License-Identifier: MIT
// The simulated add-on's row of the table of backends, for the way into a
// program (entry/entry.cc), which registers it. Nothing of the simulator
// shows here.
#pragma once

#include "port/contract/backend_row.h"

namespace simport {

// LPT_BACKEND=sim: a backend owning a board configured from the LPTSIM_*
// settings the row lists (simport/sim_settings.h reads them through it).
const lpt::BackendEntry& SimBackendRow();

}  // namespace simport
