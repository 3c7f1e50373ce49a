// SPDX-License-Identifier: MIT
// A stand-in for the kernel's GPIO character device, for running the real
// gpio backend without a GPIO chip: open, ioctl and close of /dev/gpiochipN
// and of the line requests made on it are answered here, and the lines that
// the wiring (LPT_GPIO_LINES, as the backend reads it) gives a board signal
// drive the pins of the simulated add-on (sim::Board).
//
// Two ways to use it:
//   - LD_PRELOAD=libgpio_fake.so for a real program. The fake is set up from
//     the environment on the first open of a /dev/gpiochip path:
//       LPTSIM_PORTS, LPTSIM_TEMP, ... the simulated board, as for
//                          LPT_BACKEND=sim; /dev/gpiochip(n-1) exists for
//                          each port n present, and the board hangs on each
//       LPT_GPIO_LINES     the wiring of the board signals to line offsets
//       GPIO_FAKE_LINES    lines per chip (default 58, a BCM2711's)
//       GPIO_FAKE_DENY     chip numbers (comma-separated) whose open fails
//                          with EACCES, as for a user not in group gpio
//       GPIO_FAKE_HELD     OFFSET:CONSUMER pairs (comma-separated): lines
//                          another consumer holds on every chip
//       GPIO_FAKE_OUTPUTS_READ_DRIVEN  1: outputs read back their driven
//                          value, not the wire (see Settings)
//       GPIO_FAKE_LOG      file to append one line per open, close and
//                          ioctl other than the value calls (with result),
//                          and the first SET_VALUES of each request
//       LPTSIM_DUMP        the board's snapshot is written there when a line
//                          request is released and at exit
//   - linked into a test program (the gpio_fake_objects library): the test
//     sets the fake up with Reset() and looks at the board.
//
// The rules are those of drivers/gpio/gpiolib-cdev.c:
//   - GPIO_GET_CHIPINFO_IOCTL gives name "gpiochipN", label and line count;
//   - GPIO_V2_GET_LINEINFO_IOCTL: EINVAL for an offset beyond the chip or
//     nonzero padding; the line's name ("GPIOn"), its consumer and flags
//     (USED while held, with the flags it was requested with);
//   - GPIO_V2_GET_LINE_IOCTL: EINVAL for no lines or more than 64, an offset
//     beyond the chip, nonzero padding, more than 10 attributes, or flags the
//     kernel refuses (input and output together, open-drain or open-source
//     without output, both drives, more than one bias, a bias on a line
//     neither input nor output, edges on an output); EBUSY when a line is
//     held already (by anyone, also twice in one request). Each line takes
//     the flags of the first FLAGS attribute whose mask has it, else the
//     config's; an output starts at its value in the first OUTPUT_VALUES
//     attribute that has it, else 0 (inactive). The request's descriptor
//     comes back in `fd`; an empty consumer shows as "?";
//   - on a request: SET_VALUES needs a nonzero mask (EINVAL) and sets only
//     the masked lines below the request's count, EPERM when one of them is
//     an input; GET_VALUES needs a nonzero mask and gives only the masked
//     lines' bits; ACTIVE_LOW inverts value and level; other request ioctls
//     (SET_CONFIG, edge events) are not modelled: ENOTTY;
//   - an open-drain output at 1 is released: the line reads as the wire's
//     level (the DS1620 may pull RS_DQ low), at 0 it pulls low; a push-pull
//     output reads back its value (so does an open-drain one with
//     outputs_read_driven); an input on RS_DQ or DQ_IN reads the
//     wire, any other input its pull (up: 1, otherwise 0);
//   - closing the request's descriptor releases its lines (their pins keep
//     their levels: the SoC's pulls after release are not modelled); closing
//     the chip's descriptor does not.
// The board sees the lines through its registers: after a change of the
// wired lines, the data register gets D0-D7 and then the control register E,
// RS_DQ, /RST and CLK with the port's inversions (bits 0, 1 and 3), each only
// when it changes. A signal whose line is not held keeps its pin as it was.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sim/board.h"
#include "simport/board_from_settings.h"

namespace gpio_fake {

struct Settings {
  std::string wiring;                             // LPT_GPIO_LINES; "" = the default wiring
  int lines = 58;                                 // lines per chip
  std::vector<int> denied;                        // chip numbers whose open fails with EACCES
  std::vector<std::pair<int, std::string>> held;  // lines another consumer holds
  std::string log_path;
  // The chip reads an output line's driven value instead of its pin, as some
  // controllers do; a DQ read from an open-drain RS_DQ then never sees the
  // DS1620, which is what a separate DQ_IN line is for.
  bool outputs_read_driven = false;
  // Lines another consumer takes just before the first line request, after
  // any check of the line info (a program that gets there first).
  std::vector<std::pair<int, std::string>> taken_at_request;
};

// Forgets every descriptor and line and starts over with a new board.
// Descriptors of the old state stay open as plain files.
void Reset(const simport::SimSettings& board, const Settings& settings);

// The board behind the fake chips (made on first use when Reset was not
// called).
sim::Board& Board();

// Value calls (SET_VALUES, GET_VALUES) answered since the last Reset.
struct Counts {
  std::uint64_t set_values = 0;
  std::uint64_t get_values = 0;
};
Counts ValueCalls();

}  // namespace gpio_fake
