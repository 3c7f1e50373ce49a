// SPDX-License-Identifier: MIT
// Descriptors 0, 1 and 2 that the program was started without (`prog >&-`)
// are opened on /dev/null before anything else is opened: otherwise the next
// file opened would take the number, and the menu printed to standard output
// would land in the waveform file or, with ppdev, in the printer-port device
// (where write(2) strobes the port).
#pragma once

namespace host {

// Opens each closed standard descriptor on /dev/null. Runs by itself as a
// constructor before the static objects are made; the programs' main calls
// it as well, which also keeps it linked in. Idempotent.
void OpenClosedStandardDescriptors();

}  // namespace host
