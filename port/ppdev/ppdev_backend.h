// SPDX-License-Identifier: MIT
// The Linux ppdev backend with its paths spelled out, so that tests can point
// it at device files of their own (a missing one, one the user may not open,
// a file that is not a ppdev device). MakePpdevBackend() in port_backend.h is
// this backend on the system's paths.
#pragma once

#include <memory>
#include <string>

#include "port/contract/backend_row.h"
#include "port/contract/parport_proc.h"
#include "port/contract/port_backend.h"

namespace lpt {

struct PpdevPaths {
  // LPT n is device_prefix followed by n-1: /dev/parport0 for LPT1.
  std::string device_prefix = "/dev/parport";
  // The kernel's base address of LPT n is the first number in
  // proc_dir/parport(n-1)/base-addr.
  std::string proc_dir = kParportProcDir;
  // PPCLAIM sleeps while another device holds the port; after this long the
  // port counts as busy.
  int claim_timeout_ms = 1000;
};

// Open(n) opens device_prefix(n-1) read-write, registers exclusively (PPEXCL)
// and claims it (PPCLAIM) for the rest of the run; the claim is released and
// the device closed when the backend goes away or the program ends (also on
// the ending signals of host/ending_signals.h). The result is the kernel's base
// address, or when that cannot be read, the conventional one of LPT n
// (conventional_bases.h): the drivers only need a nonzero base to address the
// three registers by, and ppdev needs no address at all.
//
// Registers: data through PPWDATA/PPRDATA, status PPRSTATUS (raw: BUSY's
// inversion stays), control PPWCONTROL/PPRCONTROL on bits 0-3 raw (STROBE,
// AUTOFD and SELECT IN are inverted by the port hardware, as with direct I/O).
// Control bit 5 (data lines as input) becomes PPDATADIR and reads back as
// last set; bits 4 (the port's interrupt, the kernel's business), 6 and 7
// are not written and read as 0. The status register cannot be written; a
// write to it does nothing, as on the hardware. A register ioctl that fails
// ends the program with a message on standard error.
std::unique_ptr<PortBackend> MakePpdevBackend(const PpdevPaths& paths);
// Linux ppdev: LPT n is /dev/parport(n-1), claimed exclusively.
std::unique_ptr<PortBackend> MakePpdevBackend();

// LPT_BACKEND=ppdev, the default: no settings.
const BackendEntry& PpdevBackendRow();

}  // namespace lpt
