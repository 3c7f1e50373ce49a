// SPDX-License-Identifier: MIT
// LPT_BACKEND=ftdi and its settings, in every build: without libftdi1 the
// row has no factory and says why.
#pragma once

#include <memory>

#include "port/contract/backend_row.h"
#include "port/contract/port_backend.h"

namespace lpt {

const BackendEntry& FtdiBackendRow();

// The row's factory: the backend with the settings of the environment, read
// through the row (ftdi_backend.h). Only in a build with libftdi1.
std::unique_ptr<PortBackend> MakeFtdiBackend();

}  // namespace lpt
