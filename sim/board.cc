// SPDX-License-Identifier: MIT
#include "sim/board.h"

#include "sim/board_impl.h"
#include "sim/temperature_drift.h"

namespace sim {

namespace {
constexpr std::uint16_t kBiosBases[4] = {0x378, 0x278, 0x3BC, 0x2BC};
}  // namespace

Board::Board(BoardConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {
  Impl& b = *impl_;
  b.ds.SetSensor(b.config.sensor ? b.config.sensor : Ds1620::Sensor(DriftCelsius));
  if (b.config.trace) {
    b.trace = std::make_unique<VcdTrace>(*b.config.trace, VcdTrace::kDefaultMaxBytes,
                                         std::time(nullptr), b.config.trace_data_bus);
  }
  b.Update(0);
}

Board::~Board() = default;
Board::Board(Board&&) noexcept = default;
Board& Board::operator=(Board&&) noexcept = default;

std::uint16_t Board::BaseAddress(int n) const {
  if (n < 1 || n > 4) return 0;
  for (int p : impl_->config.ports) {
    if (p == n) return kBiosBases[n - 1];
  }
  return 0;
}

std::uint16_t Board::Open(int n) {
  impl_->opened = BaseAddress(n);
  return impl_->opened;
}

std::uint16_t Board::opened_base() const {
  return impl_->opened;
}

std::uint8_t Board::ReadRegister(int reg, std::uint64_t t_us) {
  ++impl_->reads;
  impl_->ds.AdvanceTo(t_us);
  switch (reg) {
    case 0:
      return data_register();
    case 1:
      return status_register();
    case 2:
      return control_register();
    default:
      return 0xFF;
  }
}

void Board::WriteRegister(int reg, std::uint8_t value, std::uint64_t t_us) {
  Impl& b = *impl_;
  ++b.writes;
  if (reg == 0) {
    b.data = value;
  } else if (reg == 2) {
    b.control = value & board_detail::kControlKept;
  } else {
    return;  // the status register takes no writes
  }
  b.Update(t_us);
}

std::uint8_t Board::data_register() const {
  return impl_->CurrentPins().data;
}
std::uint8_t Board::control_register() const {
  return impl_->control;
}
std::uint8_t Board::status_register() const {
  return static_cast<std::uint8_t>(board_detail::kStatusIdle |
                                   (impl_->CurrentPins().rs_dq ? board_detail::kAckBit : 0));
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
