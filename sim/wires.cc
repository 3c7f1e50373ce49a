// SPDX-License-Identifier: MIT
#include "sim/wires.h"

#include "sim/ds1620_commands.h"

namespace sim {

Wires::Wires(int lcd_columns, Picoseconds sample_period, Listener* listener)
    : lcd_(lcd_columns, &log_), ds_(eeprom_, &log_), listener_(listener) {
  lcd_.SetSamplePeriod(sample_period);
}

void Wires::OnPins(const Pins& pins, Picoseconds t) {
  const std::uint64_t t_us = t / kPsPerUs;
  OnDs1620Pins(pins, t);
  shared_line_.OnPins(pins.e, pins.rst, t_us, &log_);
  const std::uint64_t transfers = lcd_.transfers();
  lcd_.OnPinsPs(pins.e, pins.rs_dq, pins.data, t);
  if (lcd_.transfers() != transfers) listener_->OnLcdTransfer(lcd_.last_transfer(), t);
  last_ = pins;
  seen_ = true;
}

void Wires::OnDs1620Pins(const Pins& pins, Picoseconds t) {
  const bool in_transaction = seen_ && last_.rst && pins.rst;
  // The DS1620 samples DQ on the rising edge of CLK; when it sends, its bit
  // is on the line by then too.
  if (in_transaction && pins.clk && !last_.clk) {
    const bool bit = pins.rs_dq;
    if (open_.command_bits < 8) {
      if (bit)
        open_.command = static_cast<std::uint8_t>(open_.command | (1u << open_.command_bits));
      if (++open_.command_bits == 8) {
        chip_sends_ = DescribeDs1620Command(open_.command).chip_sends;
        if (chip_sends_ && !contention_noted_) {
          contention_noted_ = true;
          undecided_.push_back(
              {"DQ left to the DS1620 while it sends", "one wire does not show who drives it"});
        }
      }
    } else if (open_.data_bits < 32) {
      if (bit) open_.data |= 1u << open_.data_bits;
      ++open_.data_bits;
    }
  }
  ds_.OnPins(pins.rst, pins.clk, chip_sends_ || pins.rs_dq, t / kPsPerUs);
  if (!seen_) return;
  if (pins.rst && !last_.rst) {
    open_ = WireTransaction{};
    open_.began = t;
    chip_sends_ = false;
  } else if (!pins.rst && last_.rst) {
    listener_->OnTransaction(open_, t);
    open_ = WireTransaction{};
    chip_sends_ = false;
  }
}

ViolationLog Wires::TakeViolations() {
  ViolationLog out;
  out.swap(log_);
  return out;
}

std::vector<Wires::Undecided> Wires::TakeUndecided() {
  std::vector<Undecided> out;
  for (auto& rule : lcd_.TakeUndecided()) {
    out.push_back({std::move(rule), "finer than the capture resolves"});
  }
  for (auto& rule : undecided_) out.push_back(std::move(rule));
  undecided_.clear();
  return out;
}

}  // namespace sim
