// SPDX-License-Identifier: MIT
// The simulated add-on as a port backend.
#pragma once

#include <memory>

#include "port/contract/port_backend.h"
#include "sim/board.h"
#include "simport/sim_settings.h"

namespace simport {

// A backend on `board`, timed by host::NowMicros(). The board is the
// caller's: it must outlive the backend. While the backend lives it prints
// the board's messages on standard error, draws the panel settings.view
// asks for, flushes the waveform before the waits (BeforeWait), and
// at the program's end (host::AtProgramEnd) flushes the
// waveform and replaces settings.dump_path with the snapshot, whole or
// not at all (files/replace_file.h). A dump path
// that is neither a regular file nor missing is refused, with one line on
// standard error, when the backend is made. The rest of `settings` is the
// board's, made by whoever built it.
std::unique_ptr<lpt::PortBackend> MakeSimBackend(sim::Board& board, const SimSettings& settings);
// The same with no panel and no snapshot.
std::unique_ptr<lpt::PortBackend> MakeSimBackend(sim::Board& board);

}  // namespace simport
