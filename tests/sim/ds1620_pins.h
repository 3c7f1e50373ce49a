// SPDX-License-Identifier: MIT
// The DS1620 model's three wires moved straight from a test, timed like the
// system's driver: 1 ms for each half of a bit cycle; DQ changes only while
// CLK is low; the PC lets DQ go high (releases it) while the chip sends.
#pragma once

#include <cstdint>
#include <string>

#include "sim/ds1620.h"

namespace simtest {

class WirePins {
 public:
  explicit WirePins(sim::Ds1620* chip, std::uint64_t start_us = 1000) : chip_(chip), t_(start_us) {
    Apply();
  }

  void ResetHigh() { Set(true, clk_, dq_); }
  void ResetLow() { Set(false, clk_, dq_); }
  void ClkHigh() { Set(rst_, true, dq_); }
  void ClkLow() { Set(rst_, false, dq_); }
  void Dq(bool high) { Set(rst_, clk_, high); }
  void Wait(std::uint64_t us) {
    t_ += us;
    chip_->AdvanceTo(t_);
  }
  std::uint64_t now() const { return t_; }

  // The line as the PC reads it: its own drive and the chip's, wired.
  bool Line() const { return dq_ && !chip_->PullsDqLow(); }

  void WriteBit(bool b) {
    ClkLow();
    Dq(b);
    Wait(1000);
    ClkHigh();
    Wait(1000);
  }
  void WriteBits(unsigned value, int n) {
    for (int i = 0; i < n; ++i) WriteBit(((value >> i) & 1) != 0);
  }
  void Command(std::uint8_t code) {
    ResetHigh();
    Wait(1000);
    WriteBits(code, 8);
  }
  // Receives n bits; also returns them as '0'/'1' characters, first first.
  unsigned ReadBits(int n, std::string* seen = nullptr) {
    Dq(true);
    Wait(1000);
    unsigned v = 0;
    for (int i = 0; i < n; ++i) {
      ClkLow();
      Wait(1000);
      const bool b = Line();
      if (b) v |= 1u << i;
      if (seen) seen->push_back(b ? '1' : '0');
      ClkHigh();
      Wait(1000);
    }
    return v;
  }

  // The three transaction shapes.
  void CommandOnly(std::uint8_t code) {
    Command(code);
    ResetLow();
  }
  void CommandWrite(std::uint8_t code, unsigned value, int nbits = 9) {
    Command(code);
    WriteBits(value, nbits);
    ResetLow();
    Wait(5000);
  }
  unsigned CommandRead(std::uint8_t code, int nbits = 9, std::string* seen = nullptr) {
    Command(code);
    const unsigned v = ReadBits(nbits, seen);
    ResetLow();
    Wait(1000);
    return v;
  }
  // What a write presents on DQ at the rising edges, first first.
  static std::string BitsOf(unsigned value, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(((value >> i) & 1) ? '1' : '0');
    return s;
  }

 private:
  void Set(bool rst, bool clk, bool dq) {
    rst_ = rst;
    clk_ = clk;
    dq_ = dq;
    Apply();
  }
  void Apply() { chip_->OnPins(rst_, clk_, dq_, t_); }

  sim::Ds1620* chip_;
  std::uint64_t t_;
  bool rst_ = false;
  bool clk_ = true;
  bool dq_ = false;
};

}  // namespace simtest
