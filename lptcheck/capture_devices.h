// SPDX-License-Identifier: MIT
// The devices of a capture driven from its wires' levels: the same HD44780
// and DS1620 models and rules as the simulated board, for the wires of a
// real one, whichever of the two the capture has (capture_kinds.h).
//
// The LCD: E, RS and D0-D7 (or D4-D7 alone, D0-D3 then read as 0, as the
// controller reads unconnected inputs of a 4-bit wiring), and R/W when the
// capture has it. An E pulse with R/W high is a read: the controller drives
// the bus, nothing is written, and its data delay and hold (tDDR, tDHR) are
// judged where the capture shows them; its E pulse and RS are judged as a
// write's (PWEH, tcycE, tAS, tAH), the data's set-up and hold (tDSW, tH)
// not; a busy flag read clear ends the controller's execution time
// whatever the model assumed.
//
// The DS1620: DQ, CLK and /RST. What one wire cannot show: who drives DQ.
// The PC and the chip both pull it; the capture has only the level. So the
// model takes the level as the PC's while a command or a write is clocked in
// and takes the PC as letting go while the chip sends (the chip's bits are
// read off the wire instead of the model's); a fight over the line cannot
// be seen and is listed as not checked. On the add-on RS and DQ are one pin,
// so an E pulse while /RST is high writes the thermometer's bits to the LCD.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lptcheck/vcd_reader.h"
#include "sim/datasheet_timing.h"
#include "sim/ds1620.h"
#include "sim/eeprom_store.h"
#include "sim/hd44780.h"
#include "sim/hd44780_bus_rules.h"
#include "sim/shared_line.h"
#include "sim/timing.h"
#include "sim/violation.h"

namespace lptcheck {

// One DS1620 transaction as the wires carried it: the bits DQ held at each
// rising edge of CLK between /RST rising and falling.
struct WireTransaction {
  sim::Ticks began = 0;      // /RST rose
  std::uint8_t command = 0;  // the first eight bits, least significant first
  int command_bits = 0;      // 0-8: fewer when /RST fell early
  std::uint32_t data = 0;    // the bits after the command, first in bit 0
  int data_bits = 0;         // how many (more than the command takes are kept up to 32)
};

// One read of the LCD (R/W high): both halves in 4-bit mode.
struct LcdRead {
  bool data = false;  // RS high: a data read; low: the busy flag and address
  std::uint8_t byte = 0;
};

struct DeviceSettings {
  int columns = 16;
  sim::Femtoseconds tick_fs = sim::kFsPerNs;  // one unit of the capture's times
  sim::Ticks sample_period = 0;               // in units; 0: exact times
  const sim::Hd44780WriteTiming* lcd_timing = &sim::kHd44780Below45V;
  int bus_bits = 0;  // the LCD's interface mode at the start: 4, 8, or 0 for power-up's 8
};

class CaptureDevices {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    // The LCD was given a byte on the falling edge of E at t.
    virtual void OnLcdTransfer(const sim::Hd44780::Transfer& transfer, sim::Ticks t) = 0;
    // The host read the LCD; E fell at t.
    virtual void OnLcdRead(const LcdRead& read, sim::Ticks t) = 0;
    // /RST fell at t, ending a transaction.
    virtual void OnTransaction(const WireTransaction& transaction, sim::Ticks t) = 0;
  };

  CaptureDevices(const VcdHeader& header, const DeviceSettings& settings, Listener* listener);

  // The wires' levels from t on (bit per wire of wire_names.h), and which
  // of them have had a level yet (a simulator starts its wires unknown).
  // Each device starts at the first time all its wires are known, with the
  // levels there have been since power-on: nothing is judged on a wire
  // before it has a level. Times never go back.
  // Inline: the decoder calls it for every time stamp. Which devices were
  // given the levels: kLcdFed, kDs1620Fed.
  static constexpr unsigned kLcdFed = 1, kDs1620Fed = 2;
  unsigned OnLevels(std::uint16_t levels, std::uint16_t known, sim::Ticks t) {
    unsigned fed = 0;
    // Each device is given only the changes of its own wires: most level
    // words change one device's wires alone. Its first call, once it has
    // started, comes whatever changed.
    const std::uint16_t changed = levels ^ last_word_;
    last_word_ = levels;
    if (starting_) Start(known);
    if ((changed | ds_first_) & ds_feed_) {
      ds_first_ = 0;
      OnDs1620Levels(levels, t);
      fed |= kDs1620Fed;
    }
    // /RST alone changing changes nothing for the shared line's check.
    if ((changed | shared_first_) & shared_feed_) {
      shared_first_ = 0;
      shared_line_.OnPins((levels & Bit(kE)) != 0, (levels & Bit(kRst)) != 0, t, tick_, &log_);
    }
    if ((changed | lcd_first_) & lcd_feed_) {
      lcd_first_ = 0;
      OnLcdLevels(levels, t);
      fed |= kLcdFed;
    }
    return fed;
  }

  const sim::Hd44780& lcd() const { return lcd_; }
  const sim::Ds1620& thermometer() const { return ds_; }

  // True when TakeViolations or TakeUndecided has something.
  bool HasFindings() const { return HasFindings(kLcdFed | kDs1620Fed); }
  // The same after OnLevels fed `fed`: a model not given the levels has no
  // new findings (all were taken after its last levels).
  bool HasFindings(unsigned fed) const {
    return !log_.empty() || !undecided_.empty() ||
           ((fed & kLcdFed) && (lcd_.HasUndecided() || lcd_rules_.HasUndecided())) ||
           ((fed & kDs1620Fed) && (ds_.HasUndecided() || ds_rules_.HasUndecided()));
  }
  // At the end of the capture: a device the capture lacks, or whose wires
  // never all had a level, is listed as not checked.
  void NoteDevicesNotSeen();
  // Violations recorded since the last call (their time_us is the board's
  // microsecond; the caller knows the finer time of the levels it gave).
  sim::ViolationLog TakeViolations();
  struct Undecided {
    std::string rule;  // what the rule asks
    std::string why;   // why the capture cannot tell
  };
  // Rules that the capture could not decide, each once, since the last call.
  std::vector<Undecided> TakeUndecided();

 private:
  // Starts each device whose wires are all known.
  void Start(std::uint16_t known);
  void OnLcdLevels(std::uint16_t levels, sim::Ticks t);
  void OnRead(bool rs, std::uint8_t data, sim::Ticks t);
  void JudgeReadHold(sim::Ticks t);
  void OnDs1620Levels(std::uint16_t levels, sim::Ticks t);
  void CheckChipBitTiming(bool dq, bool clk, bool rst, sim::Ticks t);

  const VcdHeader header_;
  const DeviceSettings settings_;
  sim::ViolationLog log_;
  // The captured chip's EEPROM is unknown: it starts as shipped, in memory.
  sim::MemoryEepromStore eeprom_;
  sim::Hd44780 lcd_;
  sim::Ds1620 ds_;
  sim::SharedLineCheck shared_line_;
  Listener* listener_;
  // The rules judged here rather than in the models: the LCD's reads and
  // the bits the DS1620 sends, which only a capture shows.
  sim::RuleChecker lcd_rules_;
  sim::RuleChecker ds_rules_;
  std::vector<Undecided> undecided_;
  sim::TickLength tick_;
  sim::Ticks period_ = 0;

  std::uint16_t lcd_wires_ = 0;  // the wires the LCD needs known to start
  std::uint16_t ds_wires_ = 0;
  bool lcd_started_ = false;
  bool ds_started_ = false;
  bool shared_started_ = false;
  bool starting_ = true;  // a device may start yet
  // The wires whose changes each device is given (none before it starts),
  // and all of them until its first call.
  std::uint16_t lcd_feed_ = 0, ds_feed_ = 0, shared_feed_ = 0;
  std::uint16_t lcd_first_ = 0xFFFF, ds_first_ = 0xFFFF, shared_first_ = 0xFFFF;
  std::uint16_t last_word_ = 0;

  // The LCD's read cycles.
  bool lcd_fed_before_ = false;
  bool e_ = false;
  bool read_cycle_ = false;  // R/W was high when E rose
  sim::Ticks e_rose_ = 0;
  bool e_rose_seen_ = false;
  std::uint8_t data_ = 0;
  bool data_changed_in_read_ = false;
  sim::Ticks data_changed_ = 0;
  bool read_ended_ = false;  // a read's E fell and the data has not changed since
  sim::Ticks read_fell_ = 0;
  bool read_high_nibble_next_ = true;
  std::uint8_t read_high_nibble_ = 0;

  // The DS1620's wires as last seen.
  bool dq_ = false;
  bool clk_ = false;
  bool rst_ = false;
  bool ds_seen_ = false;
  // The chip's bit after a CLK fall, until DQ shows it (tCDD).
  bool awaiting_chip_bit_ = false;
  sim::Ticks chip_clk_fell_ = 0;
  bool contention_noted_ = false;
  WireTransaction open_;
  bool open_seen_ = false;   // the open transaction's /RST rise was seen
  bool chip_sends_ = false;  // the open transaction's command is a read
};

}  // namespace lptcheck
