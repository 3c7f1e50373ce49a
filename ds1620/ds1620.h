// SPDX-License-Identifier: MIT
// Driver for the DS1620 thermometer and thermostat on the printer port's
// three-wire lines: /RST on control bit 2, CLK on control bit 3 (inverted by
// the port), DQ driven on control bit 1 (inverted, shared with the LCD's RS)
// and read on status bit 6. Bits travel least significant first; every half
// bit cycle is a fixed 1 ms wait.
#pragma once

#include <cstdint>

// Chip commands.
constexpr std::uint8_t kDs1620WriteConfig = 0x0C;      // command and write (8 bits)
constexpr std::uint8_t kDs1620StartConvert = 0xEE;     // command only
constexpr std::uint8_t kDs1620ReadTemperature = 0xAA;  // command and read (9 bits)
constexpr std::uint8_t kDs1620ReadTH = 0xA1;           // command and read
constexpr std::uint8_t kDs1620ReadTL = 0xA2;           // command and read
constexpr std::uint8_t kDs1620ReadConfig = 0xAC;       // command and read (8 bits)
constexpr std::uint8_t kDs1620WriteTH = 0x01;          // command and write (9 bits)
constexpr std::uint8_t kDs1620WriteTL = 0x02;          // command and write

// The four transfer operations.
void DS1620Config(std::uint8_t config);
void DS1620WriteCommand(std::uint8_t command);
void DS1620WriteData(std::int16_t value);
std::uint16_t DS1620Read();

// One function per pin level.
void DS1620ResetHigh();
void DS1620ResetLow();
void DS1620ClkHigh();
void DS1620ClkLow();
void DS1620DataHigh();
void DS1620DataLow();

// The three transaction shapes; every exchange with the chip is one of them.
// Command only (start conversion): /RST ends right after the command.
void DS1620CommandOnly(std::uint8_t command);
// Command and write (write TH, write TL). Waits first, if need be, so that it
// starts no sooner than 10 ms after the end of the previous write: the chip
// is still programming its EEPROM until then.
void DS1620CommandWrite(std::uint8_t command, std::int16_t value);
// Command and read (temperature, TH, TL): the 9-bit register value, 0 to 511.
std::uint16_t DS1620CommandRead(std::uint8_t command);
