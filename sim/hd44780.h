// SPDX-License-Identifier: MIT
// HD44780-compatible LCD controller, driven by pin levels.
//
// The module on the board is wired write-only (R/W tied low) on an 8-bit bus.
// The controller takes RS and D0-D7 on the falling edge of E and then executes
// for 37 us (clear display and return home: 1.52 ms); the model hands every
// pin change to the bus timing (sim/hd44780_bus_timing.h), which logs every
// breach of the write cycle, and judges the next transfer by the execution
// time's row of the same table (sim/hd44780_bus_rules.h), logging one that
// comes while it executes.
// The simulator gives whole microseconds on an exact clock, so a figure of
// the data sheet below 1 us is met by any interval of 1 us or more and
// breached only by two changes at the same microsecond. A capture gives
// ticks of its own unit known only to within its sample period
// (sim/timing.h): a figure it cannot decide is listed once as not checked,
// never taken as met.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/datasheet_timing.h"
#include "sim/hd44780_bus_timing.h"
#include "sim/timing.h"
#include "sim/violation.h"

namespace sim {

// Everything the controller holds, for snapshots and tests.
struct Hd44780State {
  // Display data RAM: two lines of 40 (0x00-0x27 and 0x40-0x67). In one-line
  // mode the 80 addresses 0x00-0x4F map onto line 0 and then line 1.
  std::array<std::array<std::uint8_t, 40>, 2> ddram{};
  std::array<std::uint8_t, 64> cgram{};  // 8 characters x 8 rows, 5 bits each
  int address = 0;                       // address counter (DDRAM or CGRAM address)
  bool address_in_cgram = false;
  int shift = 0;         // the window's first position: 1 after a left shift, 39 after a right
  bool display = false;  // 0000 1 D C B
  bool cursor = false;
  bool blink = false;
  bool increment = true;  // 0000 01 I/D S
  bool entry_shift = false;
  bool eight_bit = true;  // 001 DL N F xx
  bool two_lines = false;
  bool font_5x10 = false;
  bool low_nibble_next = false;  // 4-bit mode: the next transfer is the low half
  std::uint8_t high_nibble = 0;
  std::uint64_t instructions = 0;
  std::uint64_t characters = 0;
};

class Hd44780 {
 public:
  Hd44780(int columns, ViolationLog* log);

  // The levels of the pins E, RS and DB0-DB7 at time t_us; call on every
  // change (calls that change nothing are harmless).
  void OnPins(bool e, bool rs, std::uint8_t data, std::uint64_t t_us);
  // The same at tick t, for captures finer than 1 us. `read`: the E pulse
  // under way (or ending at t) has R/W high (a capture of a board that
  // reads): its E and RS timing is judged, but the controller takes
  // nothing from the bus and nothing is executed.
  [[gnu::always_inline]] void OnPinsTicks(bool e, bool rs, std::uint8_t data, Ticks t,
                                          bool read = false) {
    if (t < last_t_) ForgetHistory();
    last_t_ = t;
    bus_.OnPins(e, rs, data, t, read);
    if (!seen_pins_) {
      // The levels the board starts with have been there since power-on.
      seen_pins_ = true;
      e_ = e;
      return;
    }
    const bool e_falls = !e && e_;
    e_ = e;
    // The controller takes RS and DB0-DB7 on the falling edge of E.
    if (e_falls && !read) Latch(rs, data, t);
  }
  // Times are counted in ticks of this length (the simulator's picosecond
  // unless told); set before the first pins.
  void SetTickLength(const TickLength& tick);
  // Edge times are known to within `period` ticks (a capture's sample
  // period); 0, the default, for an exact clock.
  void SetSamplePeriod(Ticks period) {
    rules_.SetSamplePeriod(period);
    bus_.SetSamplePeriod(period);
  }
  // The write-cycle minimums to judge by (sim/datasheet_timing.h); the
  // 2.7-4.5 V column unless told.
  void SetWriteTiming(const Hd44780WriteTiming& timing);
  const Hd44780WriteTiming& write_timing() const { return timing_; }
  // The interface mode the controller is in when the pins start: a capture
  // that begins after a program set 4-bit mode (power-up is 8-bit).
  void SetEightBit(bool eight_bit) { s_.eight_bit = eight_bit; }
  // A host read the busy flag clear at t: the controller has finished,
  // whatever the model's execution times say.
  void BusyFlagReadClear() { executing_ = false; }

  // Display data memory of line 0 or 1, position 0-39.
  std::uint8_t ddram(int line, int position) const;
  // The visible window of a line: `columns` codes starting at the shift.
  std::string VisibleCodes(int line) const;
  int columns() const;

  // The whole state (address counter, shift, display, cursor and entry
  // modes, counts), for snapshots, the panel and tests.
  const Hd44780State& state() const { return s_; }

  // The last byte the controller was given on a falling edge of E (both
  // halves, in 4-bit mode), whether it took it, and how many it was given.
  struct Transfer {
    bool data = false;  // RS high: a data write; low: an instruction
    std::uint8_t byte = 0;
    bool ignored = false;  // it came while the controller was executing
  };
  const Transfer& last_transfer() const { return last_transfer_; }
  std::uint64_t transfers() const { return transfers_; }

  // The rules that the sample period left undecided since the last call,
  // each named once in the model's life.
  std::vector<std::string> TakeUndecided();
  bool HasUndecided() const { return rules_.HasUndecided() || bus_.HasUndecided(); }

 private:
  void Latch(bool rs, std::uint8_t byte, Ticks t);
  void Execute(std::uint8_t instruction);
  void WriteData(std::uint8_t code);
  void StepAddress(bool up);
  void ShiftDisplay(bool left);
  void Log(Ticks t, std::string what);
  void ForgetHistory();
  int line_length() const { return s_.two_lines ? 40 : 80; }
  std::uint8_t& Cell(int address);

  int columns_;
  ViolationLog* log_;
  Hd44780State s_;

  // The bus's timing, judged before the controller acts on a change.
  Hd44780BusTiming bus_;
  bool e_ = false;
  bool seen_pins_ = false;
  Ticks last_t_ = 0;

  // The execution time, judged by its rows of the bus rules' table.
  RuleChecker rules_;
  bool executing_ = false;  // an instruction has started and may not have finished
  std::size_t execution_rule_ = kBusExecution;  // its row
  Ticks last_started_ = 0;
  std::uint8_t last_byte_ = 0;
  bool last_was_data_ = false;

  Hd44780WriteTiming timing_ = kHd44780Below45V;
  Transfer last_transfer_;
  std::uint64_t transfers_ = 0;
};

}  // namespace sim
