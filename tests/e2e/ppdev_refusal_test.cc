// SPDX-License-Identifier: MIT
// A printer port that cannot be had through ppdev: missing, not permitted,
// held by another driver, or a claim that would sleep for ever. Each program
// says why in one line on standard error, prints exactly "LPTn not
// available" on standard output, ends with status 1 and never writes a
// register.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/ppdev_fake_support.h"
#include "tests/e2e/refused_start.h"

namespace {

using e2e_fake::Refusal;

class PpdevRefusal : public e2e_fake::RefusalTest {};

TEST_P(PpdevRefusal, OneLineWhyThenNotAvailable) {
  const auto& [program, c] = GetParam();
  e2e_fake::ExpectRefused(ppdev_e2e::kFake, program, c, {{"PPWCONTROL", "a register was written"}});
}

const std::string kMissing =
    "No such file or directory (no such printer port, or the ppdev module is not loaded: "
    "modprobe ppdev; LPT_BACKEND=sim runs the simulated add-on)";
const std::string kBusy =
    "busy: held by another driver (the printer driver lp or another program; rmmod lp frees it "
    "from lp)";

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, PpdevRefusal,
    e2e_fake::OnBothPrograms({Refusal{"missing",
                                      {"LPTSIM_PORTS=1"},
                                      {"/2"},
                                      "/dev/parport1: " + kMissing,
                                      "LPT2 not available\n",
                                      "open /dev/parport1 = ENOENT"},
                              Refusal{"denied",
                                      {"PPDEV_FAKE_DENY=0"},
                                      {},
                                      "/dev/parport0: Permission denied (is the user in group lp?)",
                                      "LPT1 not available\n",
                                      "open /dev/parport0 = EACCES"},
                              Refusal{"busy",
                                      {"PPDEV_FAKE_BUSY=0"},
                                      {"/1"},
                                      "/dev/parport0: " + kBusy,
                                      "LPT1 not available\n",
                                      "ioctl PPCLAIM = ENXIO"},
                              Refusal{"claim sleeps",
                                      {"LPTSIM_PORTS=1,3", "PPDEV_FAKE_HANG=2"},
                                      {"/3"},
                                      "/dev/parport2: " + kBusy,
                                      "LPT3 not available\n",
                                      "ioctl PPCLAIM = EINTR"}}),
    e2e_fake::CaseName);

}  // namespace
