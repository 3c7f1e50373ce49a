// SPDX-License-Identifier: MIT
#include "sim/wires.h"

#include "sim/ds1620_commands.h"

namespace sim {

Wires::Wires(int lcd_columns, Picoseconds sample_period, const Hd44780WriteTiming& lcd_timing,
             Listener* listener)
    : lcd_(lcd_columns, &log_), ds_(eeprom_, &log_), listener_(listener), period_(sample_period) {
  lcd_.SetSamplePeriod(sample_period);
  lcd_.SetWriteTiming(lcd_timing);
  ds_.SetSamplePeriod(sample_period);
  ds_.SetHistoryUnknown();  // the capture may begin while a program runs
}

void Wires::OnPins(const Pins& pins, const Pins& known, Picoseconds t) {
  // Each device is given only the changes of its own pins: most level words
  // change one device's pins alone.
  constexpr std::uint16_t kDs1620Pins = 0b1110;                          // RS_DQ, RST, CLK
  constexpr std::uint16_t kLcdPins = 0b0011 | (0xFF << kFirstDataWire);  // E, RS, D0-D7
  constexpr std::uint16_t kSharedPins = 0b0101;                          // E, RST
  const std::uint16_t word = LevelWord(pins);
  const std::uint16_t changed = word ^ last_word_;
  if (!all_started_) {
    // A device starts when all its pins are known; until then every word
    // counts as a change for it.
    ds_started_ = ds_started_ || (known.rst && known.clk && known.rs_dq);
    shared_started_ = shared_started_ || (known.e && known.rst);
    lcd_started_ = lcd_started_ || (known.e && known.rs_dq && known.data == 0xFF);
    all_started_ = ds_started_ && shared_started_ && lcd_started_;
  }
  if (ds_started_ && (changed & kDs1620Pins || !ds_fed_)) {
    ds_fed_ = true;
    OnDs1620Pins(pins, t);
  }
  if (shared_started_ && (changed & kSharedPins || !shared_fed_)) {
    shared_fed_ = true;
    shared_line_.OnPins(pins.e, pins.rst, t / kPsPerUs, &log_);
  }
  if (lcd_started_ && (changed & kLcdPins || !lcd_fed_)) {
    lcd_fed_ = true;
    const std::uint64_t transfers = lcd_.transfers();
    lcd_.OnPinsPs(pins.e, pins.rs_dq, pins.data, t);
    if (lcd_.transfers() != transfers) listener_->OnLcdTransfer(lcd_.last_transfer(), t);
  }
  last_word_ = word;
}

// While the chip sends, its bit must be on DQ within tCDD of the CLK fall;
// a capture shows it where the bit differs from the one before.
void Wires::CheckChipBitTiming(const Pins& pins, Picoseconds t) {
  if (!awaiting_chip_bit_) return;
  if (pins.clk || !pins.rst) {
    awaiting_chip_bit_ = false;
    return;
  }
  if (pins.rs_dq == last_.rs_dq) return;
  awaiting_chip_bit_ = false;
  const Picoseconds after = t - chip_clk_fell_;
  const Verdict v = JudgeAtMost(after, ds1620_timing::kTcdd, period_);
  if (v == Verdict::kBroken) {
    RecordViolation(&log_, t / kPsPerUs, "ds1620",
                    "DQ valid " + FormatMeasured(after) + " after CLK fell, later than " +
                        FormatDuration(ds1620_timing::kTcdd) + " (tCDD)");
  } else if (v == Verdict::kUndecided && !chip_bit_undecided_noted_) {
    chip_bit_undecided_noted_ = true;
    undecided_.push_back({"DQ valid at most 150 ns after CLK falls while the DS1620 sends (tCDD)",
                          "finer than the capture resolves"});
  }
}

void Wires::OnDs1620Pins(const Pins& pins, Picoseconds t) {
  const bool seen = last_seen_;
  const bool in_transaction = seen && open_seen_ && last_.rst && pins.rst;
  if (seen && in_transaction && chip_sends_) CheckChipBitTiming(pins, t);
  if (in_transaction && chip_sends_ && !pins.clk && last_.clk) {
    awaiting_chip_bit_ = true;
    chip_clk_fell_ = t;
  }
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
  ds_.OnPinsPs(pins.rst, pins.clk, chip_sends_ || pins.rs_dq, t);
  if (seen && pins.rst && !last_.rst) {
    open_seen_ = true;
    open_ = WireTransaction{};
    open_.began = t;
    chip_sends_ = false;
  } else if (seen && !pins.rst && last_.rst) {
    // One open since before the capture began is no transaction seen.
    if (open_seen_) listener_->OnTransaction(open_, t);
    open_seen_ = false;
    open_ = WireTransaction{};
    chip_sends_ = false;
  }
  last_ = pins;
  last_seen_ = true;
}

void Wires::NoteDevicesNotSeen() {
  if (!lcd_started_) {
    undecided_.push_back({"the HD44780's rules and what it was given",
                          "E, RS_DQ and D0-D7 never all had a level in the capture"});
  }
  if (!ds_started_) {
    undecided_.push_back({"the DS1620's rules and its transactions",
                          "RS_DQ, RST and CLK never all had a level in the capture"});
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
  for (auto& rule : ds_.TakeUndecided()) out.push_back({std::move(rule.rule), std::move(rule.why)});
  for (auto& rule : undecided_) out.push_back(std::move(rule));
  undecided_.clear();
  return out;
}

}  // namespace sim
