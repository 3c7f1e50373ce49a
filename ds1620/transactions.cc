// SPDX-License-Identifier: MIT
#include <cstdint>

#include "ds1620/ds1620.h"
#include "host/clock.h"

namespace {

// The chip programs its EEPROM for up to 10 ms after a write transaction ends
// (/RST falls) and must not be asked for another write meanwhile; the 5 ms
// wait at the end of DS1620WriteData covers reads, not a second write. So the
// helper remembers when its last write ended.
constexpr std::uint64_t kEepromWriteUs = 10000;
bool g_wrote_before = false;
std::uint64_t g_last_write_end_us = 0;

void WaitForEepromWrite() {
  if (!g_wrote_before) return;
  const std::uint64_t now = host::NowMicros();
  const std::uint64_t ready = g_last_write_end_us + kEepromWriteUs;
  // A clock that went back (a test restarting the virtual clock) has no
  // write in progress.
  if (now >= g_last_write_end_us && now < ready) {
    delay(static_cast<std::uint16_t>((ready - now + 999) / 1000));
  }
}

}  // namespace

void DS1620CommandOnly(std::uint8_t command) {
  DS1620WriteCommand(command);
  DS1620ResetLow();
}

void DS1620CommandWrite(std::uint8_t command, std::int16_t value) {
  WaitForEepromWrite();
  DS1620WriteCommand(command);
  DS1620WriteData(value);
  // DS1620WriteData ended the transaction at least 5 ms ago; taking exactly
  // 5 ms can only make the next wait longer, never too short.
  g_last_write_end_us = host::NowMicros() - 5000;
  g_wrote_before = true;
}

std::uint16_t DS1620CommandRead(std::uint8_t command) {
  DS1620WriteCommand(command);
  return DS1620Read();
}
