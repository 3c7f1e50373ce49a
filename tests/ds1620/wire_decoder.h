// SPDX-License-Identifier: MIT
// Register-level tests of the DS1620 driver: a record of register traffic
// turned into what the chip would see on its three wires.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/recording_port.h"

namespace ds1620test {

using testsupport::PortAccess;

// The DS1620's DQ as the port's status register shows it: each level on bit 6,
// every other status bit the opposite, so that only bit 6 carries the level.
// High is also what the line's pull-up gives with no chip.
constexpr std::uint8_t kStatusDqHigh = 0x40;
constexpr std::uint8_t kStatusDqLow = 0xBF;
std::vector<std::uint8_t> DqAsStatus(const std::vector<bool>& dq);

// Installs the recorded fake registers (tests/support/recording_port.h) with
// DQ reading high once its script has run out.
testsupport::RecordedRegisters InstallDs1620Registers();

// The control writes and status reads from t0 on, as "07@0 0F@1 S@2 ...":
// control values in hex, status reads as S, times in ms after t0. Control
// reads (the read half of every read-modify-write) are left out.
std::string Trace(const std::vector<PortAccess>& log, std::uint64_t t0);

// One /RST-high period as the chip sees it. Control bit 2 is /RST (not
// inverted); bits 1 (DQ from the PC) and 3 (CLK) are inverted by the port.
struct Transaction {
  std::uint64_t rise_us = 0;  // t0 for a period already open when the record starts
  std::uint64_t fall_us = 0;
  bool closed = false;
  std::string bits;  // DQ at each rising edge of CLK, first to last
  int samples = 0;   // status reads inside the period
};

struct Wire {
  std::vector<Transaction> transactions;
  // Breaches of the three-wire rules the driver keeps: CLK moves only while
  // /RST is high; DQ changes only while CLK is low; the PC reads DQ only
  // while /RST is high, CLK low and its own drive of DQ high (released);
  // E (control bit 0) never moves; every write is a read-modify-write
  // changing one bit at most.
  std::vector<std::string> faults;
  // Control register after the last write.
  std::uint8_t control_after = 0;
};

Wire DecodeWire(const std::vector<PortAccess>& log, std::uint8_t control_before, std::uint64_t t0);

}  // namespace ds1620test
