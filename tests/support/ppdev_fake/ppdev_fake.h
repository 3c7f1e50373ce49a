// SPDX-License-Identifier: MIT
// A stand-in for the kernel's ppdev driver, for running the real ppdev code
// path without a printer port: open, ioctl and close of /dev/parportN, and the
// read of /proc/sys/dev/parport/parportN/base-addr, are answered here, and the
// port's registers are those of the simulated add-on (sim::Board).
//
// Two ways to use it:
//   - LD_PRELOAD=libppdev_fake.so for a real program. The fake is set up from
//     the environment on the first open of a /dev/parport path:
//       LPTSIM_PORTS, LPTSIM_TEMP, ... the simulated board, as for
//                          LPT_BACKEND=sim; /dev/parport(n-1) exists for
//                          each port n present
//       PPDEV_FAKE_DENY    parport numbers (0-3, comma-separated) whose open
//                          fails with EACCES, as for a user not in group lp
//       PPDEV_FAKE_BUSY    parport numbers on which another driver (the
//                          printer driver lp) is registered and holds the port
//       PPDEV_FAKE_HANG    parport numbers whose PPCLAIM sleeps until a signal
//                          arrives, even when registered exclusively
//       PPDEV_FAKE_LOG     file to append one line per open, close and
//                          non-register ioctl (with result) to
//       LPTSIM_DUMP        the board's snapshot is written there when the last
//                          descriptor of a port closes and at exit
//   - linked into a test program (the ppdev_fake_objects library): the test
//     sets the fake up with Reset() and looks at the board.
//
// The rules are those of drivers/char/ppdev.c with the parport_pc driver:
//   - open succeeds for any existing port (registration is deferred);
//   - PPEXCL is accepted only before the first PPCLAIM of that descriptor
//     (afterwards 0 if it was already exclusive, EINVAL otherwise);
//   - PPCLAIM registers the device on first use: exclusive registration fails
//     with ENXIO when any other device is registered on the port, and any
//     registration fails with ENXIO when an exclusive one exists; then the
//     claim sleeps (interruptibly: EINTR on a signal) while someone else
//     holds the port; a second PPCLAIM on a claimed descriptor is EINVAL;
//   - a claim restores the device's saved port state, which for a new device
//     is control 0x0C (parport_pc_init_state): that value reaches the pins;
//   - every other ioctl fails with EINVAL while not claimed; PPWCONTROL keeps
//     bits 0-3 (bit 5 turns the data lines to input, as parport_pc does),
//     PPRCONTROL returns the kernel's copy of bits 0-3 without reading the
//     port, PPRSTATUS and PPRDATA read the port, PPDATADIR sets the data
//     direction; ppdev ioctls not modelled here fail with ENOTTY;
//   - PPRELEASE gives the port up (saving its state); close releases and
//     unregisters.
// Not modelled: the IEEE 1284 modes and transfers (read/write), interrupts,
// PPSETMODE and friends, several processes sharing one port.
#pragma once

#include <string>
#include <vector>

#include "sim/board.h"
#include "simport/board_from_settings.h"

namespace ppdev_fake {

struct Settings {
  std::vector<int> denied;  // parport numbers whose open fails with EACCES
  std::vector<int> busy;    // another driver is registered and holds the port
  std::vector<int> hang;    // PPCLAIM sleeps until a signal
  std::string log_path;
};

// Forgets every descriptor and port state and starts over with a new board.
// Descriptors of the old state stay open as plain files.
void Reset(const simport::SimSettings& board, const Settings& settings);

// The board behind the fake ports (made on first use when Reset was not
// called).
sim::Board& Board();

}  // namespace ppdev_fake
