// SPDX-License-Identifier: MIT
// The simulated add-on as one of the backends LPT_BACKEND may name, for the
// way into a program (entry/entry.cc). Nothing of the simulator shows here.
#pragma once

namespace simport {

// Adds "sim" to the backends LPT_BACKEND may name: a backend owning a board
// configured from the LPTSIM_* variables (simport/sim_settings.h).
void RegisterSimBackend();

}  // namespace simport
