// SPDX-License-Identifier: MIT
#include "tests/ds1620/wire_decoder.h"

#include <bit>
#include <cstdio>

#include "port/lpt.h"

namespace ds1620test {

using testsupport::Ms;

// Translates between DS1620 line levels and the port's register traffic, in both directions. DQ
// levels become status bytes for the fake registers to answer with, and the recorded accesses come
// back either as a compact text trace or as decoded transactions. Both log readers skip accesses
// older than t0 and give times relative to it. The decoder replays control writes one by one,
// comparing each value with the one before, so it depends on the log being in time order and on
// the caller giving the control value held at t0.
std::vector<std::uint8_t> DqAsStatus(const std::vector<bool>& dq) {
  std::vector<std::uint8_t> status;
  for (bool high : dq) status.push_back(high ? kStatusDqHigh : kStatusDqLow);
  return status;
}

testsupport::RecordedRegisters InstallDs1620Registers() {
  testsupport::RecordedRegisters r = testsupport::InstallRecordedRegisters();
  r.registers->status_idle = kStatusDqHigh;
  return r;
}

std::string Trace(const std::vector<PortAccess>& log, std::uint64_t t0) {
  std::string s;
  for (const PortAccess& a : log) {
    if (a.t_us < t0) continue;
    char buf[8];
    if (a.write && a.reg == lpt::kControlRegister) {
      std::snprintf(buf, sizeof buf, "%02X@", a.value);
    } else if (!a.write && a.reg == lpt::kStatusRegister) {
      std::snprintf(buf, sizeof buf, "S@");
    } else if (a.write) {
      std::snprintf(buf, sizeof buf, "D%02X@", a.value);
    } else {
      // Control reads and data register reads leave no entry; data register writes do appear, with
      // a D prefix.
      continue;
    }
    if (!s.empty()) s += ' ';
    s += buf + Ms(a.t_us, t0);
  }
  return s;
}

Wire DecodeWire(const std::vector<PortAccess>& log, std::uint8_t control_before, std::uint64_t t0) {
  Wire w;
  std::uint8_t control = control_before;
  auto rst = [](std::uint8_t c) { return (c & 0x04) != 0; };
  auto clk = [](std::uint8_t c) { return (c & 0x08) == 0; };
  auto dq = [](std::uint8_t c) { return (c & 0x02) == 0; };
  auto fault = [&](const std::string& what, std::uint64_t t) {
    w.faults.push_back(what + " at " + Ms(t, t0) + " ms");
  };
  // Together with the push on a rising edge, this keeps a transaction in the list whenever /RST is
  // high, which the later calls to back() rely on.
  if (rst(control)) {
    Transaction open;
    open.rise_us = t0;
    w.transactions.push_back(open);
  }
  bool sampled = false;  // the PC read DQ since CLK last fell
  for (std::size_t i = 0; i < log.size(); ++i) {
    const PortAccess& a = log[i];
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
    // The access directly before must be the control read; a status read in between counts as a
    // fault.
    const bool read_before = i > 0 && !log[i - 1].write && log[i - 1].reg == lpt::kControlRegister;
    if (!read_before) fault("control written without reading it first", a.t_us);
    // 07 to 0F differs by 08, one bit, and passes; 03 to 0F differs by 0C, two bits, and is a
    // fault.
    if (std::popcount(static_cast<unsigned>(next ^ control)) > 1) {
      fault("more than one control bit changed", a.t_us);
    }
    if ((next & 0x01) != (control & 0x01)) fault("E moved", a.t_us);
    if (clk(next) != clk(control) && !rst(control))
      fault("CLK moved outside a transaction", a.t_us);
    // Tests the levels before the write, so a DQ change made together with a CLK edge is judged by
    // the old CLK level.
    if (dq(next) != dq(control) && rst(control) && clk(control)) {
      fault("DQ changed while CLK is high", a.t_us);
    }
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
      // A bit the PC sampled is recorded as r whatever its level, since the control register shows
      // only the PC's own drive of DQ.
      w.transactions.back().bits += sampled ? 'r' : dq(next) ? '1' : '0';
    }
    // Each control write that leaves CLK low clears the mark, so r needs a sample after the last
    // such write.
    if (!clk(next)) sampled = false;
    control = next;
  }
  w.control_after = control;
  return w;
}

}  // namespace ds1620test
