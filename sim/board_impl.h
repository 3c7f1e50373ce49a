// SPDX-License-Identifier: MIT
// The board's inner state, shared by board.cc and snapshot_json.cc only.
#pragma once

#include <memory>

#include "sim/board.h"
#include "sim/eeprom_store.h"
#include "sim/shared_line.h"
#include "sim/vcd_trace.h"

namespace sim {
namespace board_detail {

constexpr std::uint8_t kEnableBit = 0x01;    // pin 1, inverted
constexpr std::uint8_t kAutoFeedBit = 0x02;  // pin 14, inverted
constexpr std::uint8_t kInitBit = 0x04;      // pin 16
constexpr std::uint8_t kSelectInBit = 0x08;  // pin 17, inverted
constexpr std::uint8_t kDataInputBit = 0x20;
constexpr std::uint8_t kControlKept = 0x3F;
constexpr std::uint8_t kControlAtRest = kEnableBit | kAutoFeedBit;

constexpr std::uint8_t kStatusIdle = 0x3F;  // see board.h
constexpr std::uint8_t kAckBit = 0x40;

}  // namespace board_detail

struct Board::Impl {
  using Pins = sim::Pins;
  explicit Impl(BoardConfig c)
      : config(std::move(c)),
        lcd(config.lcd_columns, &log),
        eeprom(config.eeprom ? config.eeprom : std::make_shared<MemoryEepromStore>()),
        ds(*eeprom, &log) {}

  BoardConfig config;
  ViolationLog log;
  Hd44780 lcd;
  std::shared_ptr<EepromStore> eeprom;  // before ds, which loads from it
  Ds1620 ds;
  std::unique_ptr<VcdTrace> trace;  // on config.trace

  std::uint8_t data = 0;
  std::uint8_t control = board_detail::kControlAtRest;
  std::uint64_t writes = 0;
  std::uint64_t reads = 0;
  std::uint16_t opened = 0;
  SharedLineCheck shared_line;

  bool PcDrivesDqHigh() const { return (control & board_detail::kAutoFeedBit) == 0; }
  Pins CurrentPins() const {
    Pins p;
    p.e = (control & board_detail::kEnableBit) == 0;
    p.rs_dq = PcDrivesDqHigh() && !ds.PullsDqLow();
    p.rst = (control & board_detail::kInitBit) != 0;
    p.clk = (control & board_detail::kSelectInBit) == 0;
    p.data = (control & board_detail::kDataInputBit) ? 0xFF : data;
    return p;
  }

  // Hands the new levels to both devices: the DS1620 first, since what it
  // does with DQ is part of the level of pin 14 that the LCD sees as RS.
  void Update(std::uint64_t t_us) {
    const bool rst = (control & board_detail::kInitBit) != 0;
    const bool clk = (control & board_detail::kSelectInBit) == 0;
    ds.OnPins(rst, clk, PcDrivesDqHigh(), t_us);
    const Pins p = CurrentPins();
    shared_line.OnPins(p.e, p.rst, t_us, &log);
    lcd.OnPins(p.e, p.rs_dq, p.data, t_us);
    if (trace) trace->Record(p, t_us);
  }
};

}  // namespace sim
