// SPDX-License-Identifier: MIT
// Runs the level words of a capture through the devices' models
// (capture_devices.h) and turns what they saw into events: instructions,
// texts (consecutive data writes joined), reads, transactions, violations
// with their time, and each rule the capture cannot decide, once. Every
// event goes out through the one Report it is given.
#pragma once

#include <string>

#include "lptcheck/capture_devices.h"
#include "lptcheck/event.h"
#include "lptcheck/vcd_reader.h"

namespace lptcheck {

// What the capture's devices are, beyond what its wires say.
struct DecodeSettings {
  int columns = 16;  // the LCD's geometry
  int lines = 2;
  int bus_bits = 0;  // the LCD's interface mode at the start: 4, 8, or 0 for power-up's
  const sim::Hd44780WriteTiming* lcd_timing = &sim::kHd44780Below45V;
};

class Decoder : public VcdSink, public CaptureDevices::Listener {
 public:
  Decoder(const DecodeSettings& settings, const VcdHeader& header, Report* report);

  void OnLevels(std::uint16_t levels, std::uint16_t known, sim::Ticks t) override;
  void OnEnd(sim::Ticks t) override;

  void OnLcdTransfer(const sim::Hd44780::Transfer& transfer, sim::Ticks t) override;
  void OnLcdRead(const LcdRead& read, sim::Ticks t) override;
  void OnTransaction(const WireTransaction& transaction, sim::Ticks t) override;

  std::uint64_t violations() const { return violations_; }

 private:
  void EndText();
  void TakeFindings(sim::Ticks t);
  // The event of a transfer: a text joined, or an instruction.
  void ReportTransfer(const sim::Hd44780::Transfer& transfer, sim::Ticks t);
  // *e made a new event of `kind` at t on `device`, keeping the room its
  // strings have (no allocation per event).
  static void Renew(Event* e, Event::Kind kind, sim::Ticks t, const char* device);

  Report* report_;
  const DecodeSettings settings_;
  const VcdHeader header_;
  CaptureDevices devices_;
  const bool wants_lcd_;  // instructions and texts are printed
  std::uint64_t violations_ = 0;
  std::uint64_t not_checked_ = 0;

  // The text being joined; ended by any other event. It is cut into pieces
  // of at most kMaxText, so memory stays flat on a capture of any length.
  static constexpr std::size_t kMaxText = 256;
  Event text_;
  bool text_open_ = false;
  Event event_;  // any other event, made anew for each
  // The last instruction's and transaction's events, kept while the next is
  // the same but for its time.
  Event instruction_;
  bool instruction_named_ = false;
  Event transaction_;
  WireTransaction last_transaction_;
  bool transaction_named_ = false;
  int address_ = 0;  // the LCD's address counter before the next transfer
  bool address_in_cgram_ = false;
};

// What an LCD of `columns` x `lines` shows of the controller's memory, line
// by line (4-line modules are two lines of the controller, each shown as two
// rows: the second row of each from `columns` on).
std::vector<std::string> VisibleLines(const sim::Hd44780State& state, int columns, int lines);

}  // namespace lptcheck
