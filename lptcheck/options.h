// SPDX-License-Identifier: MIT
// lptcheck's command line:
//   lptcheck [--quiet] [--json] [--map NAME=CAPTURE_NAME,...] [--columns N]
//            [--lines N] [--bus 4|8] [--vcc VOLTS] [--sample-rate HZ | --exact] FILE
// FILE "-" is standard input; "--" ends the options. Long options are
// taken whole (--qui is no --quiet), their value after "=" or as the next
// word.
#pragma once

#include <string>

#include "lptcheck/vcd_reader.h"
#include "lptcheck/wire_names.h"
#include "sim/datasheet_timing.h"

namespace lptcheck {

struct Options {
  std::string file;
  bool quiet = false;
  bool json = false;
  int columns = 16;  // the LCD's width: 8, 16, 20, 24 or 40
  int lines = 2;     // its rows: 1, 2 or 4
  int bus_bits = 0;  // its interface mode when the capture begins: 4, 8, 0 for power-up's 8
  SignalNames names;
  // The HD44780 timing column: 2.7-4.5 V unless --vcc puts the supply above.
  const sim::Hd44780WriteTiming* lcd_timing = &sim::kHd44780Below45V;
  TimeBase time_base;
  bool help = false;
  bool version = false;
};

extern const char kUsage[];

// Parses argv; "" or why it cannot (one line).
std::string ParseOptions(int argc, char** argv, Options* options);

}  // namespace lptcheck
