// SPDX-License-Identifier: MIT
// The simulated add-on as the printer port sees it: the port's three
// registers, the pins they drive (control bits 0, 1 and 3 inverted by the
// port), the wired pin 14 shared by the LCD's RS and the DS1620's DQ, and the
// two devices on the pins. Times are microseconds on whatever clock the
// caller uses; the board keeps no clock of its own.
//
// A board is a plain object: whoever needs one builds it from a BoardConfig
// (the sim backend from the LPTSIM_* settings, a test field by field) and
// hands it to whatever drives it. What the board cannot know by itself comes
// with the configuration: what the DS1620 senses, the store that keeps its
// EEPROM and the sink its waveform goes to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/lcd_geometry.h"
#include "sim/ds1620.h"
#include "sim/eeprom_store.h"
#include "sim/hd44780.h"
#include "sim/pins.h"
#include "sim/vcd_trace.h"
#include "sim/violation.h"

namespace sim {

struct BoardConfig {
  std::vector<int> ports{1};                  // printer ports present (1-4)
  int lcd_columns = board::kDefaultLcdWidth;  // board::kLcdWidths: 16, 20, 24 or 40
  Ds1620::Sensor sensor;                      // what the DS1620 senses; empty: DriftCelsius
  std::shared_ptr<EepromStore> eeprom;        // keeps the DS1620's EEPROM; nullptr: memory only
  std::shared_ptr<TraceSink> trace;           // takes the waveform; nullptr: no waveform
  bool trace_data_bus = false;                // the vector D beside D0-D7 in the waveform
};

// The register side, as the port hardware has it:
//   data     written byte on D0-D7 (pins 2-9); reads back the pins, which
//            float high (0xFF) while control bit 5 turns the lines to input
//   status   bit 6 = pin 10 (ACK), wired to pin 14, so it reads DQ/RS. The
//            other inputs are unconnected and float high: pins 11 (BUSY, bit
//            7, inverted by the port, so 0), 12, 13 and 15 (bits 5, 4, 3: 1);
//            bits 0-2 have no pin and read 1. So 0x7F with pin 14 high, 0x3F
//            with it low.
//   control  bits 0-5 as last written (bits 6 and 7 read 0). Bits 0, 1, 3
//            are inverted at pins 1, 14, 17; bit 2 drives pin 16 as it is.
// Before the program writes anything the lines are at rest as a previous run
// leaves them: control 0x03 (E low, pin 14 low, /RST low, CLK high), data 0.
// The translation is board/register_lines.h's; the pins are in sim/pins.h.

class Board {
 public:
  explicit Board(BoardConfig config);
  ~Board();
  Board(Board&&) noexcept;
  Board& operator=(Board&&) noexcept;

  // The BIOS printer-port table: base address of port n (1-4), 0 = absent.
  std::uint16_t BaseAddress(int n) const;

  // Register 0 data, 1 status, 2 control. The control register reads back the
  // bits last written; status bit 6 is pin 14.
  std::uint8_t ReadRegister(int reg, std::uint64_t t_us);
  void WriteRegister(int reg, std::uint8_t value, std::uint64_t t_us);

  Pins pins() const;
  Hd44780& lcd();
  const Hd44780& lcd() const;
  Ds1620& thermometer();
  const Ds1620& thermometer() const;

  // Every violation of every device, in time order.
  const ViolationLog& violations() const;

  // Opens port n as the program does: remembers it for the snapshot's "base"
  // and returns BaseAddress(n).
  std::uint16_t Open(int n);
  std::uint16_t opened_base() const;
  // Register values as they stand, without counting an access.
  std::uint8_t data_register() const;
  std::uint8_t control_register() const;
  std::uint8_t status_register() const;
  std::uint64_t writes() const;
  std::uint64_t reads() const;
  // Brings the devices to time t_us without a pin change (conversions due).
  void AdvanceTo(std::uint64_t t_us);
  // Messages for the user's standard error from the trace sink and the
  // EEPROM store, each taken once.
  std::vector<std::string> TakeMessages();
  // Writes out the buffered waveform (at an idle wait).
  void FlushTrace();
  // The program ends at t_us: the waveform gets its end time and is written
  // out.
  void EndTrace(std::uint64_t t_us);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
