// SPDX-License-Identifier: MIT
// The fixture of the DS1620 driver's register-level tests: the recorded fake
// registers installed as port 1, the virtual clock, and a fresh record per
// case with the control register and DQ's answers chosen by the case.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/clock.h"
#include "port/lpt.h"
#include "tests/ds1620/wire_decoder.h"

namespace ds1620test {

class Ds1620Registers : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    fake_ = InstallDs1620Registers();
    ASSERT_EQ(port, 0x378);
  }
  // Starts a fresh record with the control register at `control` and DQ
  // answering `dq` at the status reads.
  void Start(std::uint8_t control, std::vector<bool> dq = {}) {
    fake_.registers->control = control;
    fake_.registers->status_script = DqAsStatus(dq);
    fake_.registers->status_reads = 0;
    fake_.recording->log.clear();
    control_before_ = control;
    t0_ = host::NowMicros();
  }
  std::uint64_t ElapsedUs() const { return host::NowMicros() - t0_; }
  const std::vector<PortAccess>& log() const { return fake_.recording->log; }
  std::size_t status_reads() const { return fake_.registers->status_reads; }
  std::string Writes() const { return Trace(log(), t0_); }
  Wire Decode() const { return DecodeWire(log(), control_before_, t0_); }

  testsupport::RecordedRegisters fake_{};
  std::uint8_t control_before_ = 0;
  std::uint64_t t0_ = 0;
};

}  // namespace ds1620test
