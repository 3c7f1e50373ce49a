// SPDX-License-Identifier: MIT
// An adapter that cannot be had, as the programs end on it: the backend's
// one line on standard error (each reason is the backend test's), exactly
// "LPTn not available" on standard output, status 1, and no pin driven.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/ftdi_fake_support.h"
#include "tests/e2e/refused_start.h"

namespace {

using e2e_fake::Refusal;

class FtdiRefusal : public e2e_fake::RefusalTest {};

TEST_P(FtdiRefusal, OneLineWhyThenNotAvailable) {
  const auto& [program, c] = GetParam();
  e2e_fake::ExpectRefused(ftdi_e2e::kFake, program, c,
                          {{"first set", "a pin was driven"}, {"bitmode", "the adapter was used"}});
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, FtdiRefusal,
    e2e_fake::OnBothPrograms(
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
                 "channel A = unable to set usb configuration"}}),
    e2e_fake::CaseName);

}  // namespace
