// SPDX-License-Identifier: MIT
// The board on the lines of a GPIO chip, through the kernel's GPIO character
// device (uAPI v2 of <linux/gpio.h>, Linux 5.10 and later), with its settings
// spelled out so that tests can give their own. MakeGpioBackend() in
// port_backend.h is this backend on the settings of the environment.
#pragma once

#include <memory>
#include <string>

#include "port/contract/backend_row.h"
#include "port/contract/port_backend.h"

namespace lpt {

// The values of LPT_GPIO_CHIP and LPT_GPIO_LINES (see gpio_wiring.h for
// their form); "" = unset.
struct GpioSettings {
  std::string chip;
  std::string lines;
};

// Open(n) opens the chip of port n (LPT_GPIO_CHIP, else /dev/gpiochip(n-1)),
// checks the wiring against the chip's lines and who holds them, and
// requests every wired line in one line request under the program's name
// as consumer (which gpioinfo shows): D0-D7, E, /RST and CLK as outputs,
// RS_DQ open-drain with the pull-up on, DQ_IN (when wired) as an input.
// The outputs start at the port's rest state, the one PortInit sets (E low,
// RS_DQ pulled low, /RST low, CLK high, data 0), so that nothing moves before
// the program writes. The lines are released when the backend goes away or
// the program ends (also on the ending signals of host/exit_hooks.h). The
// result is the conventional base address of LPT n (0x378, 0x278, 0x3BC,
// 0x2BC), which the drivers address the registers by.
//
// Registers, as the printer port presents them:
//   data     a write sets D0-D7 in one call; a read gives the lines' levels.
//   status   bit 6 = DQ, read from DQ_IN when wired, else from RS_DQ; the
//            other bits as the port's unconnected inputs read (0x7F with DQ
//            high, 0x3F with it low). A write does nothing, as on the port.
//   control  a write sets E, RS_DQ, /RST and CLK in one call, bits 0, 1 and
//            3 inverted as by the port hardware (bit set: line low; for
//            RS_DQ, released means high through the pull-up); bits 0-5
//            read back as last written, 6 and 7 as 0. Bits 4 (interrupt) and
//            5 (data lines as input) change no line: the LCD's R/W is tied
//            low, so nothing but this backend ever drives D0-D7.
// A line ioctl that fails after the request ends the program with a message
// on standard error.
std::unique_ptr<PortBackend> MakeGpioBackend(const GpioSettings& settings);
// The same with the settings of the environment, read through the row.
std::unique_ptr<PortBackend> MakeGpioBackend();

// LPT_BACKEND=gpio and its settings LPT_GPIO_CHIP and LPT_GPIO_LINES.
const BackendEntry& GpioBackendRow();

}  // namespace lpt
