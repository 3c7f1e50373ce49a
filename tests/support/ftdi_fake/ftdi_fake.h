// SPDX-License-Identifier: MIT
// A stand-in for libftdi1, for running the real ftdi backend without a USB
// adapter: the libftdi calls the backend makes are answered here, the MPSSE
// command stream it writes is decoded byte by byte, and the pins that the
// wiring (LPT_FTDI_LINES, as the backend reads it) gives a board signal drive
// the pins of the simulated add-on (sim::Board).
//
// Two ways to use it:
//   - LD_PRELOAD=libftdi_fake.so for a real program. The fake is set up from
//     the environment on the first libftdi call:
//       LPTSIM_PORTS, LPTSIM_TEMP, ... the simulated board, as for
//                          LPT_BACKEND=sim; it hangs on the first adapter
//       LPT_FTDI_LINES     the wiring of the board signals to the pins
//       LPT_FTDI_CHANNEL   the channel the board hangs on (A unless B)
//       FTDI_FAKE_ADAPTERS the adapters plugged in, CHIP:SERIAL pairs
//                          separated by commas, CHIP one of 232H, 2232H,
//                          2232C (an FT2232C/D), 4232H, R, 230X (default
//                          "232H:FT6ZQ3XB")
//       FTDI_FAKE_REFUSE   denied (no permission on the USB device), busy
//                          (another program has claimed it), sio (the kernel's
//                          ftdi_sio holds it and cannot be detached), config
//                          (its USB configuration cannot be set)
//       FTDI_FAKE_UNPLUG_AFTER  N: the adapters are gone after N transfers
//       FTDI_FAKE_LOG      file to append one line per call other than the
//                          transfers (with result), the first "set data bits"
//                          of each open, each board signal's pin made an
//                          input ("let go E"), the release of every pin, and
//                          the kernel's serial driver detached and attached
//                          again
//       LPTSIM_DUMP        the board's snapshot is written there when the
//                          adapter is closed and at exit
//   - linked into a test program (the ftdi_fake_objects library): the test
//     sets the fake up with Reset() and looks at the board and the traffic.
//
// The rules kept are libftdi 1.5's (ftdi.c):
//   - ftdi_new gives a context, ftdi_free closes and frees it;
//   - ftdi_set_interface: -3 once the device is open, -1 for an unknown one;
//   - ftdi_usb_find_all: the number of adapters of that VID:PID, each in a
//     list that ftdi_list_free frees; ftdi_usb_get_strings: 0, or -4 when the
//     device cannot be opened (no permission);
//   - ftdi_usb_open_desc_index: -3 "device not found" when fewer adapters
//     match than the index counts, -4 "usb_open() failed" when a matching
//     one may not be opened, then ftdi_usb_open_dev's rules: -5 "unable to
//     claim usb device" when another program claimed it or the chip has no
//     such channel, -8 "inappropriate permissions on device!" when the
//     kernel's driver cannot be detached, -3 "unable to set usb
//     configuration" when the configuration cannot be set;
//     ftdi_usb_open_bus_addr alike; after an open the context's `type` is
//     the chip's; with module_detach_mode AUTO_DETACH_REATACH_SIO_MODULE the
//     serial driver is attached again by ftdi_usb_close (libusb releases
//     the interface), never by ftdi_free alone;
//   - ftdi_usb_reset, ftdi_set_bitmode: -2 "USB device unavailable" when not
//     open, -1 when the adapter is gone; MPSSE mode only on the channels
//     that have one (FT232H; A and B of the FT2232H and FT4232H; A of the
//     FT2232C/D), else -1;
//     ftdi_tcioflush: -3 when not open;
//   - ftdi_write_data: the bytes written, -666 when not open, -1 "usb bulk
//     write failed" once the adapter is gone; ftdi_read_data: the bytes read
//     (0 when none are there yet), -666, -1 "usb bulk read failed";
//   - ftdi_usb_close: 0, -1 "usb_release failed" when the adapter is gone.
// The MPSSE (FTDI AN_108) as decoded: 0x80/0x82 set ADBUS/ACBUS values and
// directions, 0x81/0x83 read them (a pin that is an output reads its value,
// RS_DQ and DQ_IN as inputs read the wire, other inputs their pull-up: 1),
// 0x87 sends the answers at once (else after the 16 ms latency timer),
// 0x85 loopback off, 0x8A/0x8B, 0x8D, 0x97 and 0x86 (clock setup) are
// taken (on the FT2232C/D, whose MPSSE has a 6 MHz clock and reaches
// ACBUS0-3 only, 0x8A-0x8D and 0x97 are invalid), and an invalid command
// such as 0xAA is answered with 0xFA and the command, sent as every answer
// is. Anything else, a byte written outside MPSSE mode, RS_DQ driven
// high push-pull (a fight with the DS1620), or a call the fake does not
// know, or a board signal wired to a pin the chip's MPSSE does not reach,
// ends the program with a message: the test fails.
// The board sees the pins through its registers, as with the GPIO fake:
// after each "set data bits", the data register gets D0-D7, then the control
// register E, RS_DQ, /RST and CLK with the port's inversions, each only when
// it changes; a signal whose pin is an input keeps its pin as it was, but
// for RS_DQ, which is then released (high unless the DS1620 pulls it low).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board.h"
#include "simport/board_from_settings.h"

namespace ftdi_fake {

struct Adapter {
  std::string chip = "232H";  // 232H, 2232H, 2232C, 4232H, R, 230X
  std::string serial = "FT6ZQ3XB";
};

struct Settings {
  std::vector<Adapter> adapters = {Adapter{}};
  std::string wiring;      // LPT_FTDI_LINES; "" = the default wiring
  int board_channel = 0;   // 0 = A, 1 = B
  std::string refuse;      // "", "denied", "busy", "sio", "config"
  long unplug_after = -1;  // transfers; -1 = never
  std::string log_path;
};

// Forgets every context and starts over with a new board.
void Reset(const simport::SimSettings& board, const Settings& settings);

// The board behind the first adapter.
sim::Board& Board();

// USB transfers since the last Reset: ftdi_write_data calls and their bytes,
// ftdi_read_data calls and the bytes they gave.
struct Traffic {
  std::uint64_t writes = 0;
  std::uint64_t bytes_out = 0;
  std::uint64_t reads = 0;
  std::uint64_t bytes_in = 0;
};
Traffic Transfers();

}  // namespace ftdi_fake
