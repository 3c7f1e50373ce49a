// SPDX-License-Identifier: MIT
#include "ds1620/ds1620.h"

#include "host/clock.h"
#include "port/lpt.h"
#include "port/port_access.h"

namespace {

// The DS1620 samples DQ on the rising edge of CLK, so DQ changes only while
// CLK is low.
void WriteBit(bool bit) {
  DS1620ClkLow();
  if (bit) {
    DS1620DataHigh();
  } else {
    DS1620DataLow();
  }
  delay(1);
  DS1620ClkHigh();
  delay(1);
}

// The DS1620 drives DQ shortly after the falling edge of CLK; it is sampled
// once, 1 ms later, before CLK rises again.
bool ReadBit() {
  DS1620ClkLow();
  delay(1);
  const bool high = (IoReadByte(port + kStatusOffset) & kDqInMask) != 0;
  DS1620ClkHigh();
  delay(1);
  return high;
}

}  // namespace

void DS1620WriteCommand(std::uint8_t command) {
  DS1620ResetHigh();
  delay(1);
  for (int i = 0; i < 8; ++i) {
    WriteBit(((command >> i) & 1) != 0);
  }
}

// Bits 9 to 15 of the value are not sent.
void DS1620WriteData(std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  for (int i = 0; i < 9; ++i) {
    WriteBit(((bits >> i) & 1) != 0);
  }
  DS1620ResetLow();
  delay(5);
}

// The result is the nine bits as received, not sign-extended.
std::uint16_t DS1620Read() {
  DS1620DataHigh();  // let the chip drive DQ
  delay(1);
  std::uint16_t result = 0;
  for (int i = 0; i < 9; ++i) {
    if (ReadBit()) {
      result = static_cast<std::uint16_t>(result | (1u << i));
    }
  }
  DS1620ResetLow();
  delay(1);
  return result;
}

void DS1620Config(std::uint8_t config) {
  DS1620WriteCommand(kDs1620WriteConfig);
  DS1620WriteData(static_cast<std::int16_t>(static_cast<std::uint16_t>(config)));
  delay(10);
}
