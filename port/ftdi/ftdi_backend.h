// SPDX-License-Identifier: MIT
// The board on a USB adapter built on FTDI's FT232H, FT2232H or FT2232C/D
// (channel A), in MPSSE mode through libftdi1, with its settings spelled out so that tests can give
// their own. MakeFtdiBackend() in port_backend.h is this backend on the
// settings of the environment (LPT_FTDI_DEVICE, LPT_FTDI_CHANNEL,
// LPT_FTDI_LINES: ftdi_settings.h).
//
// Open(n) finds the adapter (ftdi_settings.h says which), checks that its
// chip has an MPSSE, resets it into MPSSE mode and drives the wired lines
// from the port's rest state (board/register_lines.h) on: the first command sets
// every output's level together with its direction, so no line moves
// before the program writes. RS_DQ is open-drain by direction: for a 0 its
// pin is an output at 0, for a 1 an input, pulled high by the board's
// resistor; DQ is read from DQ_IN when wired, else from RS_DQ itself. The
// result is the conventional base address of LPT n.
//
// The adapter is held (held_device.h) until the backend goes or the program
// ends, however it ends: then the queued commands go out, E is brought low
// and let go, then the other control lines, then the data lines, and the
// adapter is closed, which gives its channel back to the kernel's serial
// driver (ftdi_sio) if the open took it from it.
//
// Registers, as board/register_lines.h has them:
//   data     a write becomes "set data bits" commands for the pins of D0-D7;
//            a read gives the levels last driven (push-pull outputs that
//            nothing else drives), without a USB transfer.
//   control  a write becomes "set data bits" commands for E, RS_DQ, /RST and
//            CLK; a read gives the bits last written (0-5).
//   status   a read sends what is queued, then "read data bits" and "send
//            immediate", and waits for the byte: one USB round trip.
// The commands of writes are queued and go out as one USB transfer at the
// next status read, at the start of every wait (BeforeWait: before
// delay() sleeps, before a key is waited for) and at the program's end;
// the wires see them in program order, and a wait begins only once its
// writes are out, so it is never shorter than its count.
//
// A transfer that fails, or a read not answered within a second, means the
// adapter is gone: one line on standard error and the program ends with
// status 1 (the exit hooks give the terminal back).
#pragma once

#include <memory>

#include "port/contract/port_backend.h"
#include "port/ftdi/ftdi_row.h"
#include "port/ftdi/ftdi_settings.h"

namespace lpt {

std::unique_ptr<PortBackend> MakeFtdiBackend(const FtdiSettings& settings);

}  // namespace lpt
