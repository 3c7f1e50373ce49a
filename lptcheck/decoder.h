// SPDX-License-Identifier: MIT
// Runs the level words of a capture through the board's models (sim/wires.h)
// and turns what they saw into events: instructions, texts (consecutive
// data writes joined), transactions, violations with their time, and each
// rule the capture cannot decide, once.
#pragma once

#include <string>

#include "lptcheck/event.h"
#include "lptcheck/vcd_reader.h"
#include "sim/wires.h"

namespace lptcheck {

class Decoder : public VcdSink, public sim::Wires::Listener {
 public:
  // For a capture with `header`; the LCD judged by `lcd_timing`.
  Decoder(int lcd_columns, const VcdHeader& header, const sim::Hd44780WriteTiming& lcd_timing,
          Report* report);

  void OnLevels(std::uint16_t levels, std::uint16_t known, sim::Picoseconds t) override;
  void OnEnd(sim::Picoseconds t) override;

  void OnLcdTransfer(const sim::Hd44780::Transfer& transfer, sim::Picoseconds t) override;
  void OnTransaction(const sim::WireTransaction& transaction, sim::Picoseconds t) override;

  std::uint64_t violations() const { return violations_; }

 private:
  void EndText();
  void TakeFindings(sim::Picoseconds t);

  Report* report_;
  sim::Picoseconds resolution_;
  const char* lcd_column_;
  sim::Wires wires_;
  std::uint64_t violations_ = 0;
  std::uint64_t not_checked_ = 0;

  // The text being joined; ended by any other event. It is cut into pieces
  // of at most kMaxText, so memory stays flat on a capture of any length.
  static constexpr std::size_t kMaxText = 256;
  Event text_;
  bool text_open_ = false;
  int address_ = 0;  // the LCD's address counter before the next transfer
  bool address_in_cgram_ = false;
};

}  // namespace lptcheck
