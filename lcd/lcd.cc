// SPDX-License-Identifier: MIT
#include "lcd/lcd.h"

#include <cstring>

#include "host/clock.h"
#include "port/lpt.h"
#include "port/port_access.h"

namespace {

// One byte onto the module. The controller takes RS and D0-D7 on the falling
// edge of E: the byte is on the bus 2 ms before E rises, E is high for 1 ms,
// and data and RS hold for 1 ms after E falls. Every write sets RS itself,
// since the DS1620 driver moves the same line.
void WriteByte(std::uint8_t byte, bool is_character) {
  IoWriteByte(port + kDataOffset, byte);
  delay(1);
  if (is_character) {
    LCDRSHigh();
  } else {
    LCDRSLow();
  }
  delay(1);
  LCDEnableHigh();
  delay(1);
  LCDEnableLow();
  delay(1);
}

}  // namespace

void LCDCmd(std::uint8_t instruction) {
  WriteByte(instruction, false);
}

void LCDData(std::uint8_t character) {
  WriteByte(character, true);
}

// The module ran its power-on reset long before the program started, so three
// function sets 4 ms apart are ordinary instructions, not the reset dance.
void LCDInit() {
  LCDCmd(kLcdFunctionSet8Bit2Lines);
  LCDCmd(kLcdFunctionSet8Bit2Lines);
  LCDCmd(kLcdFunctionSet8Bit2Lines);
  LCDCmd(kLcdDisplayOn);
  LCDCmd(kLcdEntryIncrement);
  LCDClear();
}

// Characters go out unchanged; where they land is the address counter's
// business.
void LCDString(const char* text) {
  const std::uint16_t length = static_cast<std::uint16_t>(std::strlen(text));
  for (std::uint16_t i = 0; i < length; ++i) {
    LCDData(static_cast<std::uint8_t>(text[i]));
  }
}

// Clear and home run for up to 1.64 ms; the extra 2 ms cover them.
void LCDClear() {
  LCDCmd(kLcdClearDisplay);
  delay(2);
}

void LCDHome() {
  LCDCmd(kLcdReturnHome);
  delay(2);
}

void LCDLine2() {
  LCDCmd(kLcdLine2Address);
  delay(1);
}
