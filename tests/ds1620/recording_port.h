// A printer port for register-level tests of the DS1620 driver, and a decoder
// that turns its record into what the chip would see on its three wires.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port/port_backend.h"

namespace ds1620test {

struct Access {
  bool write;
  int reg;             // lpt::kDataRegister, kStatusRegister or kControlRegister
  std::uint8_t value;  // written, or returned by the read
  std::uint64_t t_us;  // host::NowMicros() at the access
};

// Port 1 at 0x378. Records every access with its time on the clock in use.
// The control register reads back what was last written. Each status read
// answers with the next DQ level of `dq_script` (high once the script has run
// out, as the line's pull-up gives with no chip), with every other status bit
// the opposite of DQ, so that only bit 6 carries the level.
class RecordingPort : public lpt::PortBackend {
 public:
  std::uint16_t Open(int n) override { return n == 1 ? 0x378 : 0; }
  std::uint8_t Read(int reg) override;
  void Write(int reg, std::uint8_t value) override;

  std::uint8_t control = 0x03;
  std::vector<bool> dq_script;
  std::size_t status_reads = 0;
  std::vector<Access> log;
};

// Installs a fresh RecordingPort as the backend and sets the global `port` to
// its port 1. The backend owns the port; the pointer stays valid until the
// next SetPortBackend.
RecordingPort* InstallRecordingPort();

// Time in ms after t0, as "12" or "10.500".
std::string Ms(std::uint64_t us, std::uint64_t t0);

// The control writes and status reads from t0 on, as "07@0 0F@1 S@2 ...":
// control values in hex, status reads as S, times in ms after t0. Control
// reads (the read half of every read-modify-write) are left out.
std::string Trace(const std::vector<Access>& log, std::uint64_t t0);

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

Wire DecodeWire(const std::vector<Access>& log, std::uint8_t control_before, std::uint64_t t0);

}  // namespace ds1620test
