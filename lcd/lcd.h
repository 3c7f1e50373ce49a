// SPDX-License-Identifier: MIT
// Driver for an HD44780-compatible character LCD module on the printer port:
// 8-bit bus on the data register, E and RS on control bits 0 and 1. Write-only:
// the busy flag is never read. Falling edges of E, where the controller takes
// a byte, are at least 4 ms apart, and clear and home get 2 ms more, far above
// the controller's longest execution time (1.64 ms).
//
// RS is the DS1620's DQ line as well: call these only between whole DS1620
// transactions, never inside one. Every byte write sets RS itself.
#pragma once

#include <cstdint>

// Instruction bytes, with the controller's bit pattern.
constexpr std::uint8_t kLcdFunctionSet8Bit2Lines = 0x38;  // 001 DL N F xx: 8-bit, 2 lines, 5x8
constexpr std::uint8_t kLcdDisplayOn = 0x0C;              // 0000 1 D C B: display on, no cursor
constexpr std::uint8_t kLcdEntryIncrement = 0x06;         // 0000 01 I/D S: increment, no shift
constexpr std::uint8_t kLcdClearDisplay = 0x01;           // blank, address 0, shift undone
constexpr std::uint8_t kLcdReturnHome = 0x02;             // address 0, shift undone
constexpr std::uint8_t kLcdLine2Address = 0xC0;           // 1 aaaaaaa: DDRAM address 0x40
constexpr std::uint8_t kLcdShiftDisplayLeft = 0x18;       // 0001 S/C R/L xx: display left
constexpr std::uint8_t kLcdShiftDisplayRight = 0x1C;      // display right

void LCDInit();
void LCDCmd(std::uint8_t instruction);
void LCDData(std::uint8_t character);
void LCDString(const char* text);
void LCDClear();
void LCDHome();
void LCDLine2();

// One function per pin level (the port inverts E and RS).
void LCDRSHigh();
void LCDRSLow();
void LCDEnableHigh();
void LCDEnableLow();
