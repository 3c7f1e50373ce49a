// SPDX-License-Identifier: MIT
// The add-on's two devices driven from the connector's pin levels, as a
// logic analyser records them, instead of from the port's registers: the
// same HD44780 and DS1620 models and the same rules as the simulated board,
// for the wires of a real one.
//
// What one wire cannot show: who drives pin 14. The PC and the DS1620 both
// pull it; the capture has only the level. So the models take the level as
// the PC's while a command or a write is clocked in and take the PC as
// letting go while the chip sends (the chip's bits are read off the wire
// instead of the model's); a fight over the line cannot be seen and is
// listed as not checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/datasheet_timing.h"
#include "sim/ds1620.h"
#include "sim/eeprom_store.h"
#include "sim/hd44780.h"
#include "sim/pins.h"
#include "sim/shared_line.h"
#include "sim/timing.h"
#include "sim/violation.h"

namespace sim {

// One DS1620 transaction as the wires carried it: the bits DQ held at each
// rising edge of CLK between /RST rising and falling.
struct WireTransaction {
  Picoseconds began = 0;     // /RST rose
  std::uint8_t command = 0;  // the first eight bits, least significant first
  int command_bits = 0;      // 0-8: fewer when /RST fell early
  std::uint32_t data = 0;    // the bits after the command, first in bit 0
  int data_bits = 0;         // how many (more than the command takes are kept up to 32)
};

class Wires {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    // The LCD was given a byte on the falling edge of E at t.
    virtual void OnLcdTransfer(const Hd44780::Transfer& transfer, Picoseconds t) = 0;
    // /RST fell at t, ending a transaction.
    virtual void OnTransaction(const WireTransaction& transaction, Picoseconds t) = 0;
  };

  // sample_period: edge times are known to within it (sim/timing.h), 0
  // for exact times; lcd_timing: the HD44780 column to judge by.
  Wires(int lcd_columns, Picoseconds sample_period, const Hd44780WriteTiming& lcd_timing,
        Listener* listener);

  // The pins' levels from t on, and which of them have had a level yet
  // (a simulator starts its wires unknown). Each device starts at the
  // first time all its pins are known, with the levels there have been
  // since power-on: nothing is judged on a pin before it has a level.
  // Times never go back.
  void OnPins(const Pins& pins, const Pins& known, Picoseconds t);

  const Hd44780& lcd() const { return lcd_; }
  const Ds1620& thermometer() const { return ds_; }

  // True when TakeViolations or TakeUndecided has something.
  bool HasFindings() const {
    return !log_.empty() || !undecided_.empty() || lcd_.HasUndecided() || ds_.HasUndecided();
  }
  // At the end of the capture: a device whose pins never all had a level
  // (not captured, or never driven) is listed as not checked.
  void NoteDevicesNotSeen();
  // Violations recorded since the last call (their time_us is the board's
  // microsecond; the caller knows the finer time of the pins it gave).
  ViolationLog TakeViolations();
  // Rules that the capture could not decide, each once, since the last call.
  struct Undecided {
    std::string rule;  // what the rule asks
    std::string why;   // why the capture cannot tell
  };
  std::vector<Undecided> TakeUndecided();

 private:
  void OnDs1620Pins(const Pins& pins, Picoseconds t);
  void CheckChipBitTiming(const Pins& pins, Picoseconds t);

  ViolationLog log_;
  // The captured chip's EEPROM is unknown: it starts as shipped, in memory.
  MemoryEepromStore eeprom_;
  Hd44780 lcd_;
  Ds1620 ds_;
  SharedLineCheck shared_line_;
  Listener* listener_;
  std::vector<Undecided> undecided_;
  bool contention_noted_ = false;
  Picoseconds period_ = 0;

  bool lcd_started_ = false;
  bool ds_started_ = false;
  bool shared_started_ = false;
  bool all_started_ = false;
  // Each device has had its first pins.
  bool lcd_fed_ = false;
  bool ds_fed_ = false;
  bool shared_fed_ = false;
  std::uint16_t last_word_ = 0;  // the level word of the last call
  Pins last_{};                  // the DS1620's pins as last seen
  bool last_seen_ = false;
  // The chip's bit after a CLK fall, until DQ shows it (tCDD).
  bool awaiting_chip_bit_ = false;
  Picoseconds chip_clk_fell_ = 0;
  bool chip_bit_undecided_noted_ = false;
  WireTransaction open_;
  bool open_seen_ = false;   // the open transaction's /RST rise was seen
  bool chip_sends_ = false;  // the open transaction's command is a read
};

}  // namespace sim
