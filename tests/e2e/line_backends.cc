// SPDX-License-Identifier: MIT
#include "tests/e2e/line_backends.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// The log's lines in this order (each after the one before it).
void ExpectInOrder(const std::string& log, const std::vector<std::string>& in_order) {
  std::size_t at = 0;
  for (const std::string& line : in_order) {
    // Searching from the previous match makes text that occurs only earlier in the log count as
    // missing.
    const auto found = log.find(line, at);
    // ASSERT_NE returns from this helper alone; the calling lifecycle check still runs its
    // remaining expectations.
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\nlog:\n" << log;
    // The next search resumes at the start of this match, not past it, so neighbouring entries
    // must be different texts: one occurrence would satisfy the same text listed twice.
    at = found;
  }
}

// The chip's lines checked, one request under the program's name, the chip
// closed, PortInit's idle control lines (CLK high alone) 250 ms after the
// request, the lines released; no call failed.
void ExpectGpioLifecycle(const std::string& log, const std::string& program) {
  // Mask 0xF00 selects bits 8 to 11 of the request, the four control lines; bits 0x800 raises bit
  // 11 alone, CLK.
  ExpectInOrder(log, {"open /dev/gpiochip0 = ok", "ioctl GPIO_GET_CHIPINFO_IOCTL = ok",
                      "ioctl GPIO_V2_GET_LINEINFO_IOCTL = ok", "request 12 lines for " + program,
                      "ioctl GPIO_V2_GET_LINE_IOCTL = ok", "close chip",
                      "first set mask 0xF00 bits 0x800", "release 12 lines"});
  EXPECT_EQ(log.find("= E"), std::string::npos) << "a GPIO call failed:\n" << log;
  // The second search starts one character past the first match. With no request at all, npos + 1
  // wraps to 0 and this passes, but ExpectInOrder has already reported the missing line.
  EXPECT_EQ(log.find("request", log.find("request") + 1), std::string::npos)
      << "one request for the whole run:\n"
      << log;
  // The times are in microseconds: a request at 1000000 needs the first set at 1250000 or later.
  // There is no upper bound, so a slow machine does not fail this.
  EXPECT_GE(e2e_fake::LoggedTime(log, "first set") - e2e_fake::LoggedTime(log, "request"), 250000);
}

// Opened once, the serial driver detached until the channel is released,
// reset into MPSSE mode; the first command puts ADBUS at the rest state
// (D0-D7 outputs at 0); at the end E let go first, then the other control
// lines, then the data lines, the serial driver attached again, then
// closed.
void ExpectFtdiLifecycle(const std::string& log, const std::string&) {
  // The newline after each "let go" name makes the name match to its end. In "0x00/0xFF" the value
  // comes first, then the mask of outputs. The program name goes unused here; the parameter keeps
  // the signature the same as the gpio check's, as both fill the same table field.
  ExpectInOrder(log, {"ftdi_sio detached until the channel is released",
                      "open 232H #0 channel A = ok", "reset", "bitmode reset", "bitmode MPSSE",
                      "first set low 0x00/0xFF", "let go E\n", "let go CLK\n", "let go D0\n",
                      "let go D7\n", "every pin an input", "ftdi_sio attached again", "close"});
  // This counts the bare text "open", so a second mention anywhere in the log fails it, not just a
  // second successful open.
  EXPECT_EQ(log.find("open", log.find("open") + 1), std::string::npos)
      << "one open for the whole run:\n"
      << log;
}

using e2e_fake::Refusal;

// Built during static initialization, so LineBackends() must not be called from another file's
// static initializers. The parameterized suites are fine, since GoogleTest evaluates their
// generators later, in InitGoogleTest.
const std::string kNoChip =
    "No such file or directory (no such GPIO chip: gpiodetect lists them, LPT_GPIO_CHIP names "
    "one; LPT_BACKEND=sim runs the simulated add-on)";

}  // namespace

// The session and refusal suites both take their parameters from this table, so a new row is run
// by both. The refusal cases keep pointers to the rows, which therefore have to stay in place for
// the whole run.
const std::vector<LineBackend>& LineBackends() {
  static const std::vector<LineBackend> rows = {
      {"gpio",
       {"gpio", GPIO_FAKE_LIBRARY, "GPIO_FAKE_LOG"},
       ExpectGpioLifecycle,
       {{"request", "lines were requested"}, {"set", "a line was driven"}},
       {Refusal{"no chip",
                {"LPTSIM_PORTS=1"},
                {"/2"},
                "/dev/gpiochip1: " + kNoChip,
                "LPT2 not available\n"},
        Refusal{"no chip by name",
                {"LPT_GPIO_CHIP=gpiochip3"},
                {},
                "/dev/gpiochip3: " + kNoChip,
                "LPT1 not available\n"},
        Refusal{"denied",
                {"GPIO_FAKE_DENY=0"},
                {},
                "/dev/gpiochip0: Permission denied (is the user in group gpio?)",
                "LPT1 not available\n"},
        Refusal{"held",
                {"GPIO_FAKE_HELD=4:w1-gpio"},
                {"/1"},
                "/dev/gpiochip0: line 4 (CLK): Device or resource busy: held by \"w1-gpio\" "
                "(gpioinfo lists who holds which line)",
                "LPT1 not available\n"},
        Refusal{"beyond the chip",
                {"LPTSIM_PORTS=1,2", "GPIO_FAKE_LINES=8"},
                {"/2"},
                "/dev/gpiochip1: line 23 (D0): beyond the chip, whose lines are 0 to 7 "
                "(LPT_GPIO_LINES sets the lines, LPT_GPIO_CHIP the chip)",
                "LPT2 not available\n"},
        Refusal{"wrong wiring",
                {"LPT_GPIO_LINES=D0=5,D1=5"},
                {},
                "LPT_GPIO_LINES: line 5 is given to both D0 and D1",
                "LPT1 not available\n"}}},
#ifdef FTDI_FAKE_LIBRARY
      {"ftdi",
       {"ftdi", FTDI_FAKE_LIBRARY, "FTDI_FAKE_LOG"},
       ExpectFtdiLifecycle,
       {{"first set", "a pin was driven"}, {"bitmode", "the adapter was used"}},
       {Refusal{"no adapter for port 2",
                {},
                {"/2"},
                "FT232H/FT2232H adapter 2: no such adapter; found: 0403:6014 \"Single RS232-HS\" "
                "serial FT6ZQ3XB",
                "LPT2 not available\n",
                "open = not found"},
        Refusal{"permission denied",
                {"FTDI_FAKE_REFUSE=denied"},
                {},
                "FT232H/FT2232H adapter 1: cannot open the USB device (usb_open() failed): no "
                "permission? a udev rule SUBSYSTEM==\"usb\", ATTRS{idVendor}==\"0403\", "
                "ATTRS{idProduct}==\"6014\", GROUP=\"plugdev\", MODE=\"0660\" and the user in "
                "group plugdev give it",
                "LPT1 not available\n",
                "open = EACCES"},
        Refusal{"USB configuration not set",
                {"FTDI_FAKE_REFUSE=config"},
                {},
                "FT232H/FT2232H adapter 1: cannot set its USB configuration (unable to set usb "
                "configuration. Make sure the default FTDI driver is not in use): another driver "
                "or program holds it (sudo rmmod ftdi_sio, or end the program that uses it)",
                "LPT1 not available\n",
                "channel A = unable to set usb configuration"}}},
#endif
  };
  return rows;
}

}  // namespace e2e
