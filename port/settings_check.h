// SPDX-License-Identifier: MIT
// The settings a start reads, checked before the start and without touching
// a port: a service manager can then tell a setting that can never work
// (to be mended by a person: no restart) from a port that is not there yet
// or is busy (a restart may find it free).
#pragma once

namespace lpt {

// Reads the port argument ("/2", or nullptr for none) as PortSelect does ("Parameter error" or
// "Invalid port number" on standard output and exit(1)), chooses the backend from LPT_BACKEND as a
// start does (an unknown one, or one this build lacks, ends the program with status 1 after its
// line on standard error), and reads that backend's own settings (LPT_GPIO_LINES; LPT_FTDI_DEVICE,
// LPT_FTDI_CHANNEL, LPT_FTDI_LINES) as its Open reads them: one that Open
// would refuse gives the same line on standard error and 1. 0 when a start
// may go on. Opens no device and makes no backend.
int CheckStartSettings(const char* port_argument, char* program_name);

}  // namespace lpt
