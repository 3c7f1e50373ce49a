// SPDX-License-Identifier: MIT
// Register traffic as a driver makes it: a backend wrapper that records every
// access with its time on the clock in use, over any backend, and a small
// register file to put beneath it in register-level driver tests.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "port/contract/port_backend.h"

namespace testsupport {

struct PortAccess {
  bool write;
  int reg;             // lpt::kDataRegister, kStatusRegister or kControlRegister
  std::uint8_t value;  // written, or returned by the read
  std::uint64_t t_us;  // host::NowMicros() at the access
};

// Passes every call on to `inner` and appends each Read and Write to `log`,
// the read with the value the inner backend gave.
class RecordingPort : public lpt::PortBackend {
 public:
  explicit RecordingPort(std::unique_ptr<lpt::PortBackend> inner) : inner_(std::move(inner)) {}
  std::uint16_t Open(int n) override { return inner_->Open(n); }
  std::uint8_t Read(int reg) override;
  void Write(int reg, std::uint8_t value) override;
  void BeforeWait(int wait_ms) override { inner_->BeforeWait(wait_ms); }
  lpt::WriteArrival write_arrival() const override { return inner_->write_arrival(); }

  std::vector<PortAccess> log;

 private:
  std::unique_ptr<lpt::PortBackend> inner_;
};

// Port 1 at 0x378 with nothing attached. The control register reads back what
// was last written. Each status read answers with the next byte of
// `status_script`, then `status_idle`; the data register reads `data_idle`.
// The idle values are noise a driver must never act on.
class FakeRegisters : public lpt::PortBackend {
 public:
  std::uint16_t Open(int n) override { return n == 1 ? 0x378 : 0; }
  std::uint8_t Read(int reg) override;
  void Write(int reg, std::uint8_t value) override;

  std::uint8_t control = 0x03;
  std::uint8_t data_idle = 0xA5;
  std::uint8_t status_idle = 0xA5;
  std::vector<std::uint8_t> status_script;
  std::size_t status_reads = 0;
};

// A FakeRegisters beneath a RecordingPort, installed as the backend, with the
// global `port` set to its port 1. The backend owns both; the pointers stay
// valid until the next SetPortBackend.
struct RecordedRegisters {
  FakeRegisters* registers;
  RecordingPort* recording;
};
RecordedRegisters InstallRecordedRegisters();

// A line function (LCDEnableHigh, DS1620ClkLow, ...) run with the control
// register at `before`, and the one value it must write back.
struct ControlLineCase {
  const char* name;
  void (*op)();
  std::uint8_t before;
  std::uint8_t written;
};
void PrintTo(const ControlLineCase& c, std::ostream* os);

// "" when `log` is exactly what a line function makes: one read of the
// control register, then at the same instant one write of `written` to it.
// Otherwise what differs, in a few words.
std::string CheckOneControlReadModifyWrite(const std::vector<PortAccess>& log,
                                           std::uint8_t written);

// A time in ms after t0, as "12" or "10.500".
std::string Ms(std::uint64_t us, std::uint64_t t0 = 0);

}  // namespace testsupport
