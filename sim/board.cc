// SPDX-License-Identifier: MIT
#include "sim/board.h"

#include <memory>

#include "board/conventional_bases.h"
#include "board/register_lines.h"
#include "sim/eeprom_store.h"
#include "sim/shared_line.h"
#include "sim/temperature_drift.h"
#include "sim/vcd_trace.h"

namespace sim {

// Simulates a printer port with an LCD and a DS1620 wired to it. A write to the data or control
// register is stored, and Update turns the stored bytes into pin levels for both devices, the
// shared-line check and the optional trace. Reads work the levels out afresh from the same bytes
// and the DS1620's pull on DQ. Time comes from the caller as t_us, and the devices and the check
// report into one violation log.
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
  // Falls back to a MemoryEepromStore when the config brings none, so later uses need no null
  // check.
  std::shared_ptr<EepromStore> eeprom;  // before ds, which loads from it
  Ds1620 ds;
  std::unique_ptr<VcdTrace> trace;  // on config.trace

  std::uint8_t data = 0;
  std::uint8_t control = board::kControlAtRest;
  std::uint64_t writes = 0;
  std::uint64_t reads = 0;
  std::uint16_t opened = 0;
  SharedLineCheck shared_line;

  bool PcDrivesDqHigh() const { return board::LevelOf(board::kRsDq, control); }
  Pins CurrentPins() const {
    Pins p;
    p.e = board::LevelOf(board::kE, control);
    // The line is shared: it is high only when the PC releases it and the DS1620 does not pull it
    // low. Either side alone can hold it low.
    p.rs_dq = PcDrivesDqHigh() && !ds.PullsDqLow();
    p.rst = board::LevelOf(board::kRst, control);
    p.clk = board::LevelOf(board::kClk, control);
    // With the data lines switched to input the bus reads 0xFF, for the LCD as well; the byte last
    // written stays in data and shows again once the bit is cleared.
    p.data = (control & board::kDataInputBit) ? 0xFF : data;
    return p;
  }

  // Hands the new levels to both devices: the DS1620 first, since what it
  // does with DQ is part of the level of pin 14 that the LCD sees as RS.
  void Update(std::uint64_t t_us) {
    const bool rst = board::LevelOf(board::kRst, control);
    const bool clk = board::LevelOf(board::kClk, control);
    // Gets the PC's own drive, not the combined level, which would include the chip's own pull.
    ds.OnPins(rst, clk, PcDrivesDqHigh(), t_us);
    // Taken only after the DS1620 has seen the edge, since that may change whether it pulls DQ
    // low.
    const Pins p = CurrentPins();
    shared_line.OnPins(p.e, p.rst, t_us, &log);
    lcd.OnPins(p.e, p.rs_dq, p.data, t_us);
    if (trace) trace->Record(p, t_us);
  }
};

Board::Board(BoardConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {
  Impl& b = *impl_;
  b.ds.SetSensor(b.config.sensor ? b.config.sensor : Ds1620::Sensor(DriftCelsius));
  if (b.config.trace) {
    b.trace = std::make_unique<VcdTrace>(*b.config.trace, VcdTrace::kDefaultMaxBytes,
                                         std::time(nullptr), b.config.trace_data_bus);
  }
  // Shows the devices the rest levels at time 0; the sensor and trace must be in place by now, so
  // that this state is the trace's first record.
  b.Update(0);
}

Board::~Board() = default;
// Only the pointer to Impl moves, so the addresses the devices hold of the log and the EEPROM
// store stay valid. A moved-from Board has no Impl and may only be assigned to or destroyed.
Board::Board(Board&&) noexcept = default;
Board& Board::operator=(Board&&) noexcept = default;

std::uint16_t Board::BaseAddress(int n) const {
  if (n < 1 || n > 4) return 0;
  for (int p : impl_->config.ports) {
    if (p == n) return board::ConventionalBase(n);
  }
  return 0;
}

std::uint16_t Board::Open(int n) {
  // An absent port sets this to 0, forgetting the earlier one; registers and devices keep their
  // state.
  impl_->opened = BaseAddress(n);
  return impl_->opened;
}

std::uint16_t Board::opened_base() const {
  return impl_->opened;
}

std::uint8_t Board::ReadRegister(int reg, std::uint64_t t_us) {
  ++impl_->reads;
  // Brings the thermometer up to the time of the read first, so that status takes DQ from its
  // state at that moment.
  impl_->ds.AdvanceTo(t_us);
  switch (reg) {
    case board::kDataRegister:
      return data_register();
    case board::kStatusRegister:
      return status_register();
    case board::kControlRegister:
      return control_register();
    default:
      return 0xFF;
  }
}

void Board::WriteRegister(int reg, std::uint8_t value, std::uint64_t t_us) {
  Impl& b = *impl_;
  // Counted before the register is examined, so a status write counts although it changes nothing.
  ++b.writes;
  if (reg == board::kDataRegister) {
    b.data = value;
  } else if (reg == board::kControlRegister) {
    b.control = board::ControlReadBack(value);
  } else {
    return;  // the status register takes no writes
  }
  // Runs even when the value is unchanged, so the devices see every data or control write with its
  // time.
  b.Update(t_us);
}

std::uint8_t Board::data_register() const {
  return impl_->CurrentPins().data;
}
std::uint8_t Board::control_register() const {
  return impl_->control;
}
std::uint8_t Board::status_register() const {
  return board::StatusOf(impl_->CurrentPins().rs_dq);
}
std::uint64_t Board::writes() const {
  return impl_->writes;
}
std::uint64_t Board::reads() const {
  return impl_->reads;
}

Pins Board::pins() const {
  return impl_->CurrentPins();
}
Hd44780& Board::lcd() {
  return impl_->lcd;
}
const Hd44780& Board::lcd() const {
  return impl_->lcd;
}
Ds1620& Board::thermometer() {
  return impl_->ds;
}
const Ds1620& Board::thermometer() const {
  return impl_->ds;
}
const ViolationLog& Board::violations() const {
  return impl_->log;
}

void Board::AdvanceTo(std::uint64_t t_us) {
  // Moves only the thermometer on; no pin levels are handed out and nothing is traced.
  impl_->ds.AdvanceTo(t_us);
}

std::vector<std::string> Board::TakeMessages() {
  std::vector<std::string> out;
  if (impl_->config.trace) out = impl_->config.trace->TakeMessages();
  for (auto& m : impl_->eeprom->TakeMessages()) out.push_back(std::move(m));
  return out;
}

void Board::FlushTrace() {
  if (impl_->trace) impl_->trace->Flush();
}

void Board::EndTrace(std::uint64_t t_us) {
  if (impl_->trace) impl_->trace->End(t_us);
}

}  // namespace sim
