// The simulated add-on as a port backend.
#pragma once

#include <memory>

#include "host/port_backend.h"
#include "sim/board.h"

namespace host {

// A backend on a board made from `config`, timed by host::NowMicros().
std::unique_ptr<PortBackend> MakeSimBackend(const sim::BoardConfig& config);

// The board behind the backend in use, or nullptr when it is not the
// simulated one (tests and the panel look at it).
sim::Board* ActiveSimBoard();

}  // namespace host
