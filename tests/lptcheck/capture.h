// SPDX-License-Identifier: MIT
// A small VCD capture of the board's wires, written by a test step by step:
// the levels of E, RS_DQ, RST, CLK and the data bus at given times, and
// helpers for a correct LCD write and a DS1620 transaction. The wires
// start at E low, RS_DQ low, /RST low, CLK high, data 0. R/W ("RW") is in
// the capture only once a test sets it, and starts low (a write).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "lptcheck/decoder.h"
#include "lptcheck/event.h"
#include "lptcheck/vcd_reader.h"

namespace lptcheck_test {

class Capture {
 public:
  // Times are in units of the timescale ("1 ns", "1 us", ...).
  explicit Capture(std::string timescale = "1 ns") : timescale_(std::move(timescale)) {}

  // Wire "E", "RS_DQ", "RST", "CLK", "RW" or "D" (the bus) takes `value`
  // at t.
  Capture& Set(std::uint64_t t, const std::string& wire, unsigned value);

  // A write cycle that meets every minimum: RS and data at t, E high from
  // t + 200 to t + 1000 (in ns). Returns the time E falls.
  std::uint64_t LcdWrite(std::uint64_t t, bool rs, std::uint8_t byte);

  // A DS1620 transaction from t: /RST high, `bits` (least significant
  // first, `count` of them) each set while CLK is low and sampled on its
  // rising edge, one clock every 2000 time units (times `unit`); /RST low
  // after. Returns the time /RST falls; *rise8, when given, the time of the
  // 8th rise.
  std::uint64_t Ds1620(std::uint64_t t, std::uint32_t bits, int count,
                       std::uint64_t* rise8 = nullptr, std::uint64_t unit = 1);

  std::string Vcd() const;

 private:
  std::string timescale_;
  bool rw_ = false;  // a test has set R/W
  std::map<std::uint64_t, std::map<std::string, unsigned>> changes_;
};

// What a capture decodes to: every event and the summary.
struct Decoded {
  std::vector<lptcheck::Event> events;
  lptcheck::Summary summary;
  bool ok = false;
  lptcheck::VcdProblem problem;
};

// From `source` when given (the file's bytes in pieces), else from memory;
// the LCD's geometry and mode from `decode` (its timing from lcd_timing).
Decoded Decode(const std::string& vcd, const lptcheck::SignalNames& names = {},
               const lptcheck::TimeBase& time_base = {},
               const sim::Hd44780WriteTiming& lcd_timing = sim::kHd44780Below45V,
               lptcheck::ByteSource* source = nullptr, const lptcheck::DecodeSettings& decode = {});

}  // namespace lptcheck_test
