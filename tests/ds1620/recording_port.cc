/*
 * Stands in for the printer port and turns what was done to it into something a test can compare.
 * Once InstallRecordingPort has put the fake behind the global port, each register access lands in
 * one log, stamped with the clock. Trace renders that log as text for exact sequences, while
 * DecodeWire replays its control writes into transactions, bits and rule breaches. Both skip
 * accesses earlier than t0.
 */
#include "tests/ds1620/recording_port.h"

#include <bit>
#include <cstdio>
#include <memory>

#include "host/clock.h"
#include "port/lpt.h"
#include "port/port_access.h"

namespace ds1620test {

std::uint8_t RecordingPort::Read(int reg) {
  std::uint8_t v = 0x5A;  // the data register: never read by the driver
  if (reg == lpt::kControlRegister) {
    v = control;
  } else if (reg == lpt::kStatusRegister) {
    // An empty script therefore reads high from the first sample on.
    const bool dq = status_reads < dq_script.size() ? dq_script[status_reads] : true;
    ++status_reads;
    v = dq ? 0x40 : 0xBF;
  }
  log.push_back({false, reg, v, host::NowMicros()});
  return v;
}

void RecordingPort::Write(int reg, std::uint8_t value) {
  log.push_back({true, reg, value, host::NowMicros()});
  if (reg == lpt::kControlRegister) control = value;
}

RecordingPort* InstallRecordingPort() {
  auto fake = std::make_unique<RecordingPort>();
  // Taken before the move, which leaves the unique_ptr empty.
  RecordingPort* raw = fake.get();
  lpt::SetPortBackend(std::move(fake));
  port = PrinterPortBase(1);
  return raw;
}

std::string Ms(std::uint64_t us, std::uint64_t t0) {
  char buf[32];
  // Unsigned, so us must not be earlier than t0 or the difference wraps; the callers here skip
  // such accesses first.
  const std::uint64_t d = us - t0;
  if (d % 1000 == 0) {
    std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(d / 1000));
  } else {
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(d) / 1000.0);
  }
  return buf;
}

std::string Trace(const std::vector<Access>& log, std::uint64_t t0) {
  std::string s;
  for (const Access& a : log) {
    if (a.t_us < t0) continue;
    char buf[8];
    if (a.write && a.reg == lpt::kControlRegister) {
      std::snprintf(buf, sizeof buf, "%02X@", a.value);
    } else if (!a.write && a.reg == lpt::kStatusRegister) {
      std::snprintf(buf, sizeof buf, "S@");
    } else if (a.write) {
      // Writes to other registers stay visible with a D, so a stray one breaks an exact
      // comparison.
      std::snprintf(buf, sizeof buf, "D%02X@", a.value);
    } else {
      continue;
    }
    if (!s.empty()) s += ' ';
    s += buf + Ms(a.t_us, t0);
  }
  return s;
}

Wire DecodeWire(const std::vector<Access>& log, std::uint8_t control_before, std::uint64_t t0) {
  Wire w;
  std::uint8_t control = control_before;
  auto rst = [](std::uint8_t c) { return (c & 0x04) != 0; };
  auto clk = [](std::uint8_t c) { return (c & 0x08) == 0; };
  auto dq = [](std::uint8_t c) { return (c & 0x02) == 0; };
  auto fault = [&](const std::string& what, std::uint64_t t) {
    w.faults.push_back(what + " at " + Ms(t, t0) + " ms");
  };
  // Keeps the rule that a high /RST has an open entry at the back of the list, which the back()
  // calls below rely on.
  if (rst(control)) {
    Transaction open;
    open.rise_us = t0;
    w.transactions.push_back(open);
  }
  bool sampled = false;  // the PC read DQ since CLK last fell
  for (std::size_t i = 0; i < log.size(); ++i) {
    const Access& a = log[i];
    if (a.t_us < t0) continue;
    if (!a.write) {
      if (a.reg == lpt::kStatusRegister) {
        if (!rst(control)) fault("DQ read outside a transaction", a.t_us);
        if (clk(control)) fault("DQ read while CLK is high", a.t_us);
        if (!dq(control)) fault("DQ read while the PC pulls it low", a.t_us);
        if (!w.transactions.empty()) ++w.transactions.back().samples;
        sampled = true;
      } else if (a.reg != lpt::kControlRegister) {
        fault("data register read", a.t_us);
      }
      continue;
    }
    if (a.reg != lpt::kControlRegister) {
      fault("data register written", a.t_us);
      continue;
    }
    const std::uint8_t next = a.value;
    // Looks at the entry directly before in the whole log, so any access between the read and the
    // write counts as a breach.
    const bool read_before = i > 0 && !log[i - 1].write && log[i - 1].reg == lpt::kControlRegister;
    if (!read_before) fault("control written without reading it first", a.t_us);
    // Rewriting the same value passes with zero bits changed; 07 to 0D differs in two bits and is
    // a fault.
    if (std::popcount(static_cast<unsigned>(next ^ control)) > 1) {
      fault("more than one control bit changed", a.t_us);
    }
    if ((next & 0x01) != (control & 0x01)) fault("E moved", a.t_us);
    if (clk(next) != clk(control) && !rst(control))
      fault("CLK moved outside a transaction", a.t_us);
    // Judged by the lines as they stood before this write, as for CLK above.
    if (dq(next) != dq(control) && rst(control) && clk(control)) {
      fault("DQ changed while CLK is high", a.t_us);
    }
    // Comes before the bit is stored below, so a new period already has its entry.
    if (rst(next) && !rst(control)) {
      Transaction t;
      t.rise_us = a.t_us;
      w.transactions.push_back(t);
    }
    if (!rst(next) && rst(control)) {
      w.transactions.back().fall_us = a.t_us;
      w.transactions.back().closed = true;
    }
    // The chip samples DQ on the rising edge of CLK.
    if (rst(next) && clk(next) && !clk(control)) {
      // A sampled cycle is marked r, since the control register shows only the PC's drive, not the
      // level read. Otherwise a rise from 0D to 05 gives 1, and from 0F to 07 gives 0.
      w.transactions.back().bits += sampled ? 'r' : dq(next) ? '1' : '0';
    }
    // Cleared only after the bit is stored, so the write raising CLK still sees the sample.
    if (!clk(next)) sampled = false;
    control = next;
  }
  w.control_after = control;
  return w;
}

}  // namespace ds1620test
