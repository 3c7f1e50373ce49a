// SPDX-License-Identifier: MIT
// thermopanel: the temperature and the DS1620's thermostat trip points TH and
// TL on the LCD, kept up to date while the console menu waits for a key.
#include <cstdio>
#include <optional>
#include <string>

#include "console/console.h"
#include "host/program_name.h"
#include "port/lpt.h"
#include "port/settings_check.h"
#include "thermopanel/command_line.h"
#include "thermopanel/lcd_screen.h"
#include "thermopanel/lcd_screen_lifecycle.h"
#include "thermopanel/monitor_mode.h"
#include "thermopanel/one_shot_mode.h"
#include "thermopanel/refresh_pass.h"
#include "thermopanel/setpoint_entry.h"
#include "thermopanel/thermopanel.h"

namespace {

constexpr const char kMenu[] =
    "PC CONTROLLED LCD & THERMOSTAT DEMONSTRATION\n"
    "--------------------------------------------\n"
    "1. Set High Temperature point\n"
    "2. Set Low Temperature point\n"
    "3. Celsius scale\n"
    "4. Fahrenheit scale\n"
    "0. Quit\n"
    "\n"
    "Choice: ";

// Keys 3 and 4: the temperature is written again in the new unit by the next
// pass unless its count is 0, and the full redraw of that pass writes it all
// the same. TL needs no reset, as TH forces the redraw.
void ChooseScale(LcdScreen& state, DisplayScale scale) {
  state.display_scale = scale;
  state.shown_temperature = 0;
  state.shown_th = kNotShown;
}

void Dispatch(LcdScreen& state, int key) {
  switch (key) {
    case '1':
      SetpointEntry(state, Setpoint::kHigh);
      break;
    case '2':
      SetpointEntry(state, Setpoint::kLow);
      break;
    case '3':
      ChooseScale(state, kCelsius);
      break;
    case '4':
      ChooseScale(state, kFahrenheit);
      break;
    default:  // '0' ends the loop; any other key only redraws the menu
      break;
  }
}

}  // namespace

int ThermopanelMain(int argc, char** argv) {
  std::string error;
  const std::optional<ThermopanelRequest> request = ReadThermopanelOptions(argc, argv, &error);
  if (!request) {
    std::fprintf(stderr, "%s: %s\n", host::ProgramName(), error.c_str());
    return entry::kBadOptionStatus;
  }
  if (request->line.rejected) ParameterError();
  if (!request->Menu()) {
    // From here on standard output is data: a reading, or the monitor's
    // lines, which a script, a textfile collector or the journal reads.
    PortRefusalsToStandardError();
    if (request->check_settings) {
      // A trip point out of range ends the start before the port is chosen.
      if (!SetpointsInRange(*request)) return 1;
      return lpt::CheckStartSettings(request->line.port_argument, argv[0]);
    }
    return request->monitor ? RunMonitor(*request, argv[0]) : RunOneShot(*request, argv[0]);
  }

  LcdScreen state;
  PortSelect(argc, argv);
  StartLcdScreen();

  int key;
  do {
    clrscr();
    std::printf("%s", kMenu);
    // A key typed during a pass is noticed when the pass ends.
    while (!kbhit()) RefreshPass(state);
    key = getch();
    Dispatch(state, key);
  } while (key != '0');

  EndLcdScreen();
  return 0;
}

const entry::Program kThermopanel = {
    .name = "thermopanel",
    .summary =
        "Shows the DS1620's temperature and its trip points TH and TL on the LCD,\n"
        "keeps them up to date, and sets TH, TL and the scale from a text menu.",
    .main = ThermopanelMain,
    .forms =
        "       thermopanel [/N] --monitor [--scale=C|F]\n"
        "       thermopanel [/N] [--set-th=T] [--set-tl=T]\n"
        "                   [--read [--json | --prometheus]] [--scale=C|F]\n",
    .options = ThermopanelOptions(),
    .exit_status =
        "Exit status: 0 done, 1 port or chip not available, T out of range, or "
        "\"Parameter error\", 2 an option with a bad value."};
