// SPDX-License-Identifier: MIT
// The timing figures of the two chips' data sheets, each under its symbol,
// as the simulated board and lptcheck both judge the wires by them.
#pragma once

#include "sim/timing.h"

namespace sim {

// HD44780 bus timing: the write cycle's minimums (R/W low) and the read
// cycle's data delay and hold (R/W high), of one supply column.
struct Hd44780WriteTiming {
  const char* column;  // the supply range the figures are for
  Picoseconds tcyc_e;  // E cycle, rise to rise
  Picoseconds pw_eh;   // E high
  Picoseconds t_as;    // RS set-up before E rises
  Picoseconds t_ah;    // RS hold after E falls
  Picoseconds t_dsw;   // data set-up before E falls
  Picoseconds t_h;     // data hold after E falls
  Picoseconds t_ddr;   // read: E rising to data valid, at most
  Picoseconds t_dhr;   // read: data held after E falls, at least
};

// VCC 2.7-4.5 V: the slower figures, the ones a module of unknown make and
// supply must be given.
inline constexpr Hd44780WriteTiming kHd44780Below45V = {
    "2.7-4.5 V",    1000 * kPsPerNs, 450 * kPsPerNs, 60 * kPsPerNs, 20 * kPsPerNs,
    195 * kPsPerNs, 10 * kPsPerNs,   360 * kPsPerNs, 5 * kPsPerNs};
// VCC 4.5-5.5 V.
inline constexpr Hd44780WriteTiming kHd44780At5V = {"4.5-5.5 V",   500 * kPsPerNs, 230 * kPsPerNs,
                                                    40 * kPsPerNs, 10 * kPsPerNs,  80 * kPsPerNs,
                                                    10 * kPsPerNs, 160 * kPsPerNs, 5 * kPsPerNs};

// HD44780 execution times at a 270 kHz oscillator.
constexpr Picoseconds kHd44780ShortExecution = 37 * kPsPerUs;
constexpr Picoseconds kHd44780ClearHomeExecution = 1520 * kPsPerUs;

// DS1620 three-wire port, 2.7-5.5 V.
namespace ds1620_timing {
constexpr Picoseconds kTdc = 35 * kPsPerNs;      // tDC: DQ set-up before CLK rises
constexpr Picoseconds kTcdh = 40 * kPsPerNs;     // tCDH: DQ hold after CLK rises
constexpr Picoseconds kTcdd = 150 * kPsPerNs;    // tCDD: CLK falling to DQ valid, at most
constexpr Picoseconds kTcl = 285 * kPsPerNs;     // tCL: CLK low
constexpr Picoseconds kTch = 285 * kPsPerNs;     // tCH: CLK high
constexpr Picoseconds kTcc = 100 * kPsPerNs;     // tCC: /RST rising to the first CLK edge
constexpr Picoseconds kTcch = 40 * kPsPerNs;     // tCCH: the last CLK edge to /RST falling
constexpr Picoseconds kTcwh = 125 * kPsPerNs;    // tCWH: /RST low between transactions
constexpr Picoseconds kTtc = 750000 * kPsPerUs;  // tTC: temperature conversion, at most
constexpr Picoseconds kTwr = 10000 * kPsPerUs;   // tWR: EEPROM write cycle, at most
}  // namespace ds1620_timing

}  // namespace sim
