// SPDX-License-Identifier: MIT
// How the simulated add-on is set up: from the LPTSIM_* environment variables
// for the programs, or field by field in tests.
#pragma once

#include <string>
#include <vector>

#include "board/lcd_geometry.h"
#include "port/contract/backend_row.h"

namespace simport {

struct SimSettings {
  std::vector<int> ports{1};         // LPTSIM_PORTS: printer ports present (1-4)
  std::string temperature{"drift"};  // LPTSIM_TEMP: "drift", a number in degrees C, or "file:PATH"
  std::string eeprom_path;           // LPTSIM_EEPROM: "" = volatile chip (the value "none")
  std::string trace_path;            // LPTSIM_TRACE: "" = no waveform
  bool trace_data_bus = false;       // LPTSIM_TRACE_BUS=on: the D vector beside D0-D7
  std::string dump_path;             // LPTSIM_DUMP: "" = no snapshot at exit
  std::string view{"auto"};          // LPTSIM_VIEW: "auto", "none" or a terminal device path
  int lcd_columns = board::kDefaultLcdWidth;  // LPTSIM_LCD: 16, 20, 24 or 40

  // Reads the environment (secure_getenv). A malformed value is reported in
  // *problems (one line each, for standard error) and replaced by its
  // default. With `raised_privileges` (the program runs set-user-ID,
  // set-group-ID or with file capabilities) nothing is read: the default
  // board with a volatile DS1620, and each setting that names a file is
  // refused in *problems.
  static SimSettings FromEnvironment(std::vector<std::string>* problems, bool raised_privileges);
};

// The EEPROM file when LPTSIM_EEPROM is unset:
// $XDG_STATE_HOME/lptdemo/ds1620.eeprom, or ~/.local/state/lptdemo/ds1620.eeprom
// when XDG_STATE_HOME is unset or not absolute; "" when neither is known.
std::string DefaultEepromPath();

// The settings FromEnvironment reads, each with its line of --help, in the
// order --help lists them: the sim backend's row (sim_row.h) is made of them,
// and FromEnvironment reads them through it.
const std::vector<lpt::BackendSetting>& SimSettingList();

}  // namespace simport
