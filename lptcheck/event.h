// SPDX-License-Identifier: MIT
// What lptcheck reports: the events decoded from a capture, in time order,
// and the summary at its end. The text and JSON writers both take these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/timing.h"

namespace lptcheck {

struct Event {
  enum class Kind {
    kInstruction,  // an LCD instruction
    kText,         // consecutive LCD data writes
    kRead,         // an LCD read (R/W high): the busy flag and address, or data
    kTransaction,  // a DS1620 transaction
    kViolation,    // a broken rule
    kNotChecked,   // a rule the capture cannot decide (once each)
  };
  Kind kind = Kind::kInstruction;
  sim::Ticks t = 0;      // in the capture's units: E falling, /RST falling, or when seen
  std::string device;    // "lcd", "ds1620" or "port"; "" for a rule not checked
  std::string name;      // instruction or command name, memory ("DDRAM", "CGRAM"), what was
                         // read ("busy flag", "data"), rule
  std::string detail;    // the fields, the text written, the rule broken, or why not checked
  int code = -1;         // instruction byte, command byte, or start address of a text
  bool ignored = false;  // the LCD was busy and did not take it
  // DS1620 data: value as sent, its bits, and degrees when it is a temperature.
  bool has_value = false;
  std::uint32_t value = 0;
  int value_bits = 0;
  bool has_celsius = false;
  double celsius = 0;
  // A transaction cut short: the bits it got, in the order they came.
  std::string bits;
};

struct Summary {
  sim::Ticks end = 0;  // in the capture's units
  std::uint64_t instructions = 0;
  std::uint64_t characters = 0;
  std::uint64_t transactions = 0;
  std::uint64_t violations = 0;
  std::uint64_t not_checked = 0;
  std::vector<std::string> lines;  // what the LCD shows, row by row: codes, one char each
  std::string lcd_column;          // the HD44780 timing column judged by ("2.7-4.5 V")
  sim::Femtoseconds tick_fs = 0;   // one unit of the capture's times
  sim::Ticks resolution = 0;       // 0: exact times, else the sample period in units
};

class Report {
 public:
  virtual ~Report() = default;
  // Whether events of `kind` are printed: the decoder builds no event that
  // would be thrown away (--quiet prints violations and rules not checked).
  virtual bool Wants(Event::Kind kind) const {
    (void)kind;
    return true;
  }
  virtual void OnEvent(const Event& event) = 0;
  virtual void OnSummary(const Summary& summary) = 0;
  // Writes out what it has kept back (a report may write its lines in
  // blocks); the summary is written whole.
  virtual void Flush() {}
};

}  // namespace lptcheck
