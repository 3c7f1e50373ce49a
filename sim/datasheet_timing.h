// SPDX-License-Identifier: MIT
// The timing figures of the two chips' data sheets, each under its symbol
// in femtoseconds, as the simulated board and lptcheck both judge the wires
// by them.
#pragma once

#include "sim/timing.h"

namespace sim {

// HD44780 bus timing: the write cycle's minimums (R/W low) and the read
// cycle's data delay and hold (R/W high), of one supply column.
struct Hd44780WriteTiming {
  const char* column;   // the supply range the figures are for
  Femtoseconds tcyc_e;  // E cycle, rise to rise
  Femtoseconds pw_eh;   // E high
  Femtoseconds t_as;    // RS set-up before E rises
  Femtoseconds t_ah;    // RS hold after E falls
  Femtoseconds t_dsw;   // data set-up before E falls
  Femtoseconds t_h;     // data hold after E falls
  Femtoseconds t_ddr;   // read: E rising to data valid, at most
  Femtoseconds t_dhr;   // read: data held after E falls, at least
};

// VCC 2.7-4.5 V: the slower figures, the ones a module of unknown make and
// supply must be given.
inline constexpr Hd44780WriteTiming kHd44780Below45V = {
    "2.7-4.5 V",    1000 * kFsPerNs, 450 * kFsPerNs, 60 * kFsPerNs, 20 * kFsPerNs,
    195 * kFsPerNs, 10 * kFsPerNs,   360 * kFsPerNs, 5 * kFsPerNs};
// VCC 4.5-5.5 V.
inline constexpr Hd44780WriteTiming kHd44780At5V = {"4.5-5.5 V",   500 * kFsPerNs, 230 * kFsPerNs,
                                                    40 * kFsPerNs, 10 * kFsPerNs,  80 * kFsPerNs,
                                                    10 * kFsPerNs, 160 * kFsPerNs, 5 * kFsPerNs};

// HD44780 execution times at a 270 kHz oscillator.
constexpr Femtoseconds kHd44780ShortExecution = 37 * kFsPerUs;
constexpr Femtoseconds kHd44780ClearHomeExecution = 1520 * kFsPerUs;

// DS1620 three-wire port, 2.7-5.5 V.
namespace ds1620_timing {
constexpr Femtoseconds kTdc = 35 * kFsPerNs;      // tDC: DQ set-up before CLK rises
constexpr Femtoseconds kTcdh = 40 * kFsPerNs;     // tCDH: DQ hold after CLK rises
constexpr Femtoseconds kTcdd = 150 * kFsPerNs;    // tCDD: CLK falling to DQ valid, at most
constexpr Femtoseconds kTcl = 285 * kFsPerNs;     // tCL: CLK low
constexpr Femtoseconds kTch = 285 * kFsPerNs;     // tCH: CLK high
constexpr Femtoseconds kTcc = 100 * kFsPerNs;     // tCC: /RST rising to the first CLK edge
constexpr Femtoseconds kTcch = 40 * kFsPerNs;     // tCCH: the last CLK edge to /RST falling
constexpr Femtoseconds kTcwh = 125 * kFsPerNs;    // tCWH: /RST low between transactions
constexpr Femtoseconds kTtc = 750000 * kFsPerUs;  // tTC: temperature conversion, at most
constexpr Femtoseconds kTwr = 10000 * kFsPerUs;   // tWR: EEPROM write cycle, at most
}  // namespace ds1620_timing

}  // namespace sim
