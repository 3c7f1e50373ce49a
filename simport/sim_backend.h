// The simulated add-on as a port backend.
#pragma once

#include <memory>

#include "port/port_backend.h"
#include "sim/board.h"

namespace simport {

// A backend on a board made from `config`, timed by host::NowMicros().
std::unique_ptr<lpt::PortBackend> MakeSimBackend(const sim::BoardConfig& config);

// Adds "sim" to the backends LPT_BACKEND may name: a board configured from
// the LPTSIM_* variables.
void RegisterSimBackend();

// The board behind the backend in use, or nullptr when it is not the
// simulated one (tests and the panel look at it).
sim::Board* ActiveSimBoard();

}  // namespace simport
