// SPDX-License-Identifier: MIT
// A byte write to the HD44780 model straight on its pins, timed like the
// system's driver: data on the bus, 1 ms, RS, 1 ms, E high for 1 ms, E low
// (the latching edge), 1 ms.
#pragma once

#include <cstdint>

#include "sim/hd44780.h"

namespace simtest {

class LcdPins {
 public:
  explicit LcdPins(sim::Hd44780* lcd, std::uint64_t start_us = 1000) : lcd_(lcd), t_(start_us) {
    Apply();
  }

  void Write(bool rs, std::uint8_t byte) {
    data_ = byte;
    Apply();
    Wait(1000);
    rs_ = rs;
    Apply();
    Wait(1000);
    e_ = true;
    Apply();
    Wait(1000);
    e_ = false;
    Apply();
    Wait(1000);
  }
  void Cmd(std::uint8_t b) { Write(false, b); }
  void Data(std::uint8_t b) { Write(true, b); }
  void Text(const char* s) {
    while (*s) Data(static_cast<std::uint8_t>(*s++));
  }
  // The driver's clear: the instruction, then 2 ms more.
  void Clear() {
    Cmd(0x01);
    Wait(2000);
  }
  void Init() {
    Cmd(0x38);
    Cmd(0x38);
    Cmd(0x38);
    Cmd(0x0C);
    Cmd(0x06);
    Clear();
  }

  // Single pin moves at the present time.
  void SetE(bool e) {
    e_ = e;
    Apply();
  }
  void SetRs(bool rs) {
    rs_ = rs;
    Apply();
  }
  void SetData(std::uint8_t d) {
    data_ = d;
    Apply();
  }
  void Wait(std::uint64_t us) { t_ += us; }
  std::uint64_t now() const { return t_; }

 private:
  void Apply() { lcd_->OnPins(e_, rs_, data_, t_); }

  sim::Hd44780* lcd_;
  std::uint64_t t_;
  bool e_ = false;
  bool rs_ = false;
  std::uint8_t data_ = 0;
};

}  // namespace simtest
