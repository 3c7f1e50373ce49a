// SPDX-License-Identifier: MIT
// The backend in use, chosen once per run from LPT_BACKEND and the table of
// backends (backend_table.h), and the waits the host announces passed on to
// it (PortBackend::BeforeWait).
#pragma once

#include <memory>

#include "port/contract/port_backend.h"

namespace lpt {

// The backend named by LPT_BACKEND ("ppdev" when unset). An unknown name
// ends the program with a message on standard error naming the choices; so
// does a backend this program or build lacks (saying why), and any name but
// ppdev when the program runs with raised privileges (host/privilege.h).
std::unique_ptr<PortBackend> MakeBackendFromEnvironment();

// Replaces the backend for the rest of the run (tests). Resets the opened
// port. The backend hears every wait announced from now on
// (host/idle_wait.h); nullptr: no backend, and nobody hears them.
void SetPortBackend(std::unique_ptr<PortBackend> backend);

// The backend in use, made from the environment on first use.
PortBackend& ActivePortBackend();

// The backend in use if there is one, never made: for the program's end,
// when no backend may be made any more.
PortBackend* InstalledPortBackend();

}  // namespace lpt
