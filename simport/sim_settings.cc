// SPDX-License-Identifier: MIT
// LPTSIM_PORTS   which printer ports exist: digits 1-4, optionally separated
//                by commas or blanks ("1", "1,3"); "none" or empty: none.
//                Default 1.
// LPTSIM_TEMP    see temperature_setting.h. Default drift.
// LPTSIM_EEPROM  file for the DS1620's EEPROM, "none" for a volatile chip.
// LPTSIM_TRACE   VCD waveform file. Default none.
// LPTSIM_DUMP    JSON snapshot written at the end. Default none.
// LPTSIM_VIEW    auto (panel when standard output is a terminal), none, or
//                the path of a terminal device to draw the panel on.
// LPTSIM_LCD     16, 20, 24 or 40 columns. Default 16.
//
// With raised privileges (the caller says so) none of them is read, as
// secure_getenv would hide them anyway: the board is the default one with a
// volatile DS1620. Those naming a file (LPTSIM_EEPROM, LPTSIM_TRACE,
// LPTSIM_DUMP, a path in LPTSIM_VIEW, LPTSIM_TEMP=file:) are refused with a
// line each, so that the user learns why they had no effect.
#include "simport/sim_settings.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <tuple>

#include "files/held_path.h"
#include "simport/temperature_setting.h"

namespace simport {
namespace {

// A setting of the list as the program may use it: nothing when the kernel
// marked the process AT_SECURE, whatever the caller says.
const char* Get(const char* name) {
  return lpt::ReadSetting(SimSettingList(), name);
}

struct FileSetting {
  const char* name;
  bool (*names_file)(std::string_view value);
  const char* instead;
};

const FileSetting kFileSettings[] = {
    {"LPTSIM_EEPROM", [](std::string_view v) { return !v.empty() && v != "none"; },
     "the DS1620 keeps nothing this run"},
    {"LPTSIM_TRACE", [](std::string_view v) { return !v.empty(); }, "no waveform"},
    {"LPTSIM_DUMP", [](std::string_view v) { return !v.empty(); }, "no snapshot"},
    {"LPTSIM_VIEW", [](std::string_view v) { return !v.empty() && v.front() == '/'; },
     "using auto"},
    {"LPTSIM_TEMP", [](std::string_view v) { return v.substr(0, 5) == "file:"; }, "using drift"},
};

constexpr const char* kRefused =
    "refused with raised privileges (set-user-ID, set-group-ID or file capabilities); ";

void Problem(std::vector<std::string>* problems, const char* name, const char* value,
             const std::string& reason) {
  if (problems != nullptr) problems->push_back(std::string(name) + "=" + value + ": " + reason);
}

bool ParsePorts(std::string_view text, std::vector<int>* ports) {
  std::vector<int> out;
  if (text != "none") {
    for (char c : text) {
      if (c == ',' || c == ' ') continue;
      if (c < '1' || c > '4') return false;
      const int n = c - '0';
      if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    }
  }
  std::sort(out.begin(), out.end());
  *ports = out;
  return true;
}

}  // namespace

const std::vector<lpt::BackendSetting>& SimSettingList() {
  static const std::vector<lpt::BackendSetting> list = {
      {"LPTSIM_PORTS", "simulated ports present, e.g. 1,3 (default 1)"},
      {"LPTSIM_TEMP", "drift (default), degrees Celsius, or file:PATH"},
      {"LPTSIM_EEPROM", "the simulated DS1620's memory file, or none"},
      {"LPTSIM_VIEW", "auto (default), none, or a terminal such as /dev/pts/3"},
      {"LPTSIM_LCD", "columns of the simulated LCD: 16 (default), 20, 24, 40"},
      {"LPTSIM_TRACE", "a VCD waveform file of the port's pins"},
      {"LPTSIM_TRACE_BUS", "off (default), or on: the data lines also as one vector"},
      {"LPTSIM_DUMP", "a JSON snapshot file of the board, written at the end"}};
  return list;
}

std::string DefaultEepromPath() {
  const char* state = secure_getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/lptdemo/ds1620.eeprom";
  const char* home = secure_getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return std::string(home) + "/.local/state/lptdemo/ds1620.eeprom";
  }
  return "";
}

SimSettings SimSettings::FromEnvironment(std::vector<std::string>* problems,
                                         bool raised_privileges) {
  SimSettings c;
  if (raised_privileges) {
    for (const FileSetting& f : kFileSettings) {
      // Read plainly only to name the refused value.
      const char* v = std::getenv(f.name);
      if (v != nullptr && f.names_file(v))
        Problem(problems, f.name, v, kRefused + std::string(f.instead));
    }
    return c;
  }
  if (const char* v = Get("LPTSIM_PORTS")) {
    if (!ParsePorts(v, &c.ports)) {
      Problem(problems, "LPTSIM_PORTS", v, "not a list of port numbers 1 to 4; using 1");
      c.ports = {1};
    }
  }
  if (const char* v = Get("LPTSIM_TEMP"); v != nullptr && *v != '\0') {
    const std::string why = CheckTemperatureSetting(v);
    if (why.empty()) {
      c.temperature = v;
    } else {
      Problem(problems, "LPTSIM_TEMP", v, why + "; using drift");
    }
  }
  const char* eeprom = Get("LPTSIM_EEPROM");
  if (eeprom == nullptr || *eeprom == '\0') {
    c.eeprom_path = DefaultEepromPath();
    if (c.eeprom_path.empty()) {
      Problem(problems, "LPTSIM_EEPROM", "",
              "no HOME or XDG_STATE_HOME for the default file; the "
              "DS1620 keeps nothing this run");
    }
  } else if (std::string_view(eeprom) != "none") {
    c.eeprom_path = eeprom;
  }
  if (const char* v = Get("LPTSIM_TRACE")) c.trace_path = v;
  if (const char* v = Get("LPTSIM_TRACE_BUS"); v != nullptr && *v != '\0') {
    const std::string_view bus(v);
    if (bus == "on") {
      c.trace_data_bus = true;
    } else if (bus != "off") {
      Problem(problems, "LPTSIM_TRACE_BUS", v, "not on or off; using off");
    }
  }
  if (const char* v = Get("LPTSIM_DUMP")) c.dump_path = v;
  if (const char* v = Get("LPTSIM_VIEW"); v != nullptr && *v != '\0') {
    const std::string_view view(v);
    if (view == "auto" || view == "none" || view.front() == '/') {
      c.view = v;
    } else {
      Problem(problems, "LPTSIM_VIEW", v, "not auto, none or a terminal device path; using auto");
    }
  }
  // A waveform or a snapshot written over the EEPROM file would destroy
  // the set-points for good: that output is refused, the run goes on.
  for (auto [name, path, instead] : {std::tuple{"LPTSIM_TRACE", &c.trace_path, "; no waveform"},
                                     std::tuple{"LPTSIM_DUMP", &c.dump_path, "; no snapshot"}}) {
    if (!path->empty() && !c.eeprom_path.empty() && files::SameFile(*path, c.eeprom_path)) {
      Problem(problems, name, path->c_str(), std::string("the DS1620 EEPROM file") + instead);
      path->clear();
    }
  }
  if (const char* v = Get("LPTSIM_LCD"); v != nullptr && *v != '\0') {
    const int columns = std::atoi(v);
    if (std::to_string(columns) == v && board::IsLcdWidth(columns)) {
      c.lcd_columns = columns;
    } else {
      Problem(problems, "LPTSIM_LCD", v, "not 16, 20, 24 or 40 columns; using 16");
    }
  }
  return c;
}

}  // namespace simport
