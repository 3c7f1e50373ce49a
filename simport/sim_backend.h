// SPDX-License-Identifier: MIT
// The simulated add-on as a port backend.
#pragma once

#include <memory>

#include "port/port_backend.h"
#include "sim/board.h"

namespace simport {

// A backend on `board`, timed by host::NowMicros(). The board is the
// caller's: it must outlive the backend. While the backend lives it prints
// the board's messages on standard error, draws the panel board.config().view
// asks for, flushes the waveform at every idle wait (host/idle_wait.h), and
// at the program's end (host::AtProgramEnd) flushes the
// waveform and replaces board.config().dump_path with the snapshot, whole or
// not at all (sim/output_file.h). A dump path
// that is neither a regular file nor missing is refused, with one line on
// standard error, when the backend is made.
std::unique_ptr<lpt::PortBackend> MakeSimBackend(sim::Board& board);

// Adds "sim" to the backends LPT_BACKEND may name: a backend owning a board
// configured from the LPTSIM_* variables.
void RegisterSimBackend();

}  // namespace simport
