// SPDX-License-Identifier: MIT
// The fixed waits of the programs' design, in ms, each named after what it
// waits for, and the start-up times built from them. Tests and benchmarks
// derive their expected times from these instead of adding up numbers by
// hand; they are the design's figures, not the code's constants, so that a
// wait changed in the code shows up as a failing test.
#pragma once

#include <cstdint>

namespace testsupport {

// ---- The printer port ----
// PortSelect: between choosing the port and PortInit.
inline constexpr std::uint64_t kPortSelectWaitMs = 250;
// PortInit: after the control lines are put in their idle state.
inline constexpr std::uint64_t kPortInitWaitMs = 10;
// PortSelect as a whole, up to the end of PortInit.
inline constexpr std::uint64_t kPortStartMs = kPortSelectWaitMs + kPortInitWaitMs;

// ---- The LCD ----
// One byte onto the module: data 1 ms on the bus, RS 1 ms, E high 1 ms, 1 ms
// hold after E falls.
inline constexpr std::uint64_t kLcdByteMs = 4;
// Clear display and return home: the instruction, then 2 ms for it to run
// (up to 1.64 ms).
inline constexpr std::uint64_t kLcdClearMs = kLcdByteMs + 2;
inline constexpr std::uint64_t kLcdHomeMs = kLcdByteMs + 2;
// The address of line 2: the instruction, then 1 ms.
inline constexpr std::uint64_t kLcdLine2Ms = kLcdByteMs + 1;
// LCDInit: three function sets, display on, entry mode, then a clear.
inline constexpr std::uint64_t kLcdInitMs = 5 * kLcdByteMs + kLcdClearMs;

// ---- The DS1620 ----
// One bit on the three wires: CLK low 1 ms, then high 1 ms.
inline constexpr std::uint64_t kDs1620BitMs = 2;
// A command: /RST up and 1 ms, then its eight bits.
inline constexpr std::uint64_t kDs1620CommandMs = 1 + 8 * kDs1620BitMs;
// A command and a nine-bit read: DQ released and 1 ms, nine bits, /RST down
// and 1 ms.
inline constexpr std::uint64_t kDs1620CommandReadMs = kDs1620CommandMs + 1 + 9 * kDs1620BitMs + 1;
// A command and a nine-bit write, /RST down and 5 ms.
inline constexpr std::uint64_t kDs1620CommandWriteMs = kDs1620CommandMs + 9 * kDs1620BitMs + 5;
// DS1620Config: the configuration written, then 10 ms for its EEPROM write.
inline constexpr std::uint64_t kDs1620ConfigMs = kDs1620CommandWriteMs + 10;

// ---- The programs ----
// thermopanel: the wait for the first temperature conversion (the chip takes
// up to 750 ms) before the first monitoring pass.
inline constexpr std::uint64_t kFirstConversionWaitMs = 1000;
// thermopanel from the start of main to its first monitoring pass: port,
// LCDInit, configuration, start of conversion, the first conversion.
inline constexpr std::uint64_t kThermostatStartMs =
    kPortStartMs + kLcdInitMs + kDs1620ConfigMs + kDs1620CommandMs + kFirstConversionWaitMs;
// thermopanel: a monitoring pass that writes nothing reads the temperature,
// TH and TL, one command-and-read transaction each.
inline constexpr std::uint64_t kQuietPassMs = 3 * kDs1620CommandReadMs;

}  // namespace testsupport
