// SPDX-License-Identifier: MIT
// Direct port I/O (x86, root): the BIOS table through /dev/mem, ioperm,
// inb/outb.
#pragma once

#include <memory>

#include "port/contract/backend_row.h"
#include "port/contract/port_backend.h"

namespace lpt {

std::unique_ptr<PortBackend> MakeDirectIoBackend();

// LPT_BACKEND=io: no settings.
const BackendEntry& DirectIoBackendRow();

}  // namespace lpt
