// SPDX-License-Identifier: MIT
#include "tests/support/recording_port.h"

#include <cstdio>

#include "host/clock.h"
#include "port/backend_select.h"
#include "port/lpt.h"
#include "port/port_access.h"

namespace testsupport {

std::uint8_t RecordingPort::Read(int reg) {
  const std::uint8_t value = inner_->Read(reg);
  log.push_back({false, reg, value, host::NowMicros()});
  return value;
}

// Stamped before the inner write, whereas Read stamps after the inner read, so time the inner
// backend spends inside either access never falls between a read and the write that follows it.
void RecordingPort::Write(int reg, std::uint8_t value) {
  log.push_back({true, reg, value, host::NowMicros()});
  inner_->Write(reg, value);
}

std::uint8_t FakeRegisters::Read(int reg) {
  switch (reg) {
    case lpt::kControlRegister:
      return control;
    case lpt::kStatusRegister: {
      // Counts on past the end of the script: with two scripted bytes, the third read gets i = 2,
      // returns status_idle and leaves status_reads at 3.
      const std::size_t i = status_reads++;
      return i < status_script.size() ? status_script[i] : status_idle;
    }
    default:
      return data_idle;
  }
}

void FakeRegisters::Write(int reg, std::uint8_t value) {
  if (reg == lpt::kControlRegister) control = value;
}

RecordedRegisters InstallRecordedRegisters() {
  auto registers = std::make_unique<FakeRegisters>();
  // Taken before the move, which leaves the unique_ptr null.
  FakeRegisters* registers_raw = registers.get();
  auto recording = std::make_unique<RecordingPort>(std::move(registers));
  RecordingPort* recording_raw = recording.get();
  lpt::SetPortBackend(std::move(recording));
  port = PrinterPortBase(1);
  return {registers_raw, recording_raw};
}

// The int conversion makes the stream print a number; a uint8_t would come out as a character.
void PrintTo(const ControlLineCase& c, std::ostream* os) {
  *os << c.name << " from " << int{c.before};
}

std::string CheckOneControlReadModifyWrite(const std::vector<PortAccess>& log,
                                           std::uint8_t written) {
  // Must come first: the references below need both entries to exist.
  if (log.size() != 2) return std::to_string(log.size()) + " accesses, not 2";
  const PortAccess& read = log[0];
  const PortAccess& write = log[1];
  if (read.write || read.reg != lpt::kControlRegister) return "first access not a control read";
  if (!write.write || write.reg != lpt::kControlRegister) {
    return "second access not a control write";
  }
  if (write.t_us != read.t_us) return "time passed between the read and the write";
  if (write.value != written) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "wrote %02X, not %02X", write.value, written);
    return buf;
  }
  return "";
}

// us must not be before t0, or the unsigned difference wraps. From t0 = 5000, 17000 gives "12" and
// 15250 gives "10.250".
std::string Ms(std::uint64_t us, std::uint64_t t0) {
  char buf[32];
  const std::uint64_t d = us - t0;
  if (d % 1000 == 0) {
    std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(d / 1000));
  } else {
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(d) / 1000.0);
  }
  return buf;
}

}  // namespace testsupport
