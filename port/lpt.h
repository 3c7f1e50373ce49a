// SPDX-License-Identifier: MIT
// The printer port the add-on hangs on: which port, where its registers are,
// and which register bit carries which device signal.
#pragma once

#include <cstdint>

#include "board/register_lines.h"

// Number (1 to 4) of the printer port in use; 0 until PortSelect sets it.
extern std::int16_t LPTport;
// Its I/O base address; 0 until PortSelect sets it (0 also means "absent").
extern std::uint16_t port;

// Register addresses relative to port.
constexpr std::uint16_t kDataOffset = 0;     // written: LCD D0-D7
constexpr std::uint16_t kStatusOffset = 1;   // read: DS1620 DQ on bit 6
constexpr std::uint16_t kControlOffset = 2;  // read and written: E, RS/DQ, /RST, CLK

// The line masks the drivers use, named by the pin level a line function
// gives, not the bit: the port hardware inverts control bits 0, 1 and 3, so
// setting one of them drives its pin low (the line table is
// board/register_lines.h's).
constexpr std::uint8_t kLcdEnableMask = board::kEnableBit;  // set: E low, clear: E high
constexpr std::uint8_t kLcdRsMask = board::kRsDqBit;        // set: RS low, clear: RS high
constexpr std::uint8_t kDqOutMask = board::kRsDqBit;        // the same line as RS
constexpr std::uint8_t kResetMask = board::kResetBit;       // set: /RST high, clear: /RST low
constexpr std::uint8_t kClockMask = board::kClockBit;       // set: CLK low, clear: CLK high
constexpr std::uint8_t kDqInMask = board::kDqStatusBit;     // status: set when DQ is high

// Control register value of the idle lines: E low, RS/DQ low, /RST low, CLK
// high, interrupt off, data lines driven.
constexpr std::uint8_t kControlIdle = board::kControlAtRest;

// The common start-up step: picks the port from the first argument ("/1" to
// "/4", default 1), or prints "Parameter error", "Invalid port number" or
// "LPTn not available" on standard output (the last on standard error after
// PortRefusalsToStandardError) and ends with exit(1). On success
// waits 250 ms and runs PortInit.
void PortSelect(int argc, char** argv);

// Sends PortSelect's "LPTn not available" to standard error for the rest of
// the run. For the modes whose standard output is data (a reading, the
// monitor's lines, a service's journal): once their command line is
// accepted, no refusal may land in what a script or a textfile collector
// reads. "Parameter error" and "Invalid port number", refusals of the
// command line itself, stay on standard output.
void PortRefusalsToStandardError();

// PortSelect's reading of its first argument alone: the port number (1 to
// 4, 1 without an argument), or "Parameter error" or "Invalid port number"
// on standard output and exit(1). Touches no port.
std::int16_t PortNumber(int argc, char** argv);

// PortSelect's refusal of an argument that is not a port: prints
// "Parameter error" on standard output and ends with exit(1).
[[noreturn]] void ParameterError();

// Puts the control lines in their idle state, then waits 10 ms.
void PortInit();
