// SPDX-License-Identifier: MIT
// thermopanel: the temperature and the DS1620's thermostat trip points TH and
// TL on the LCD, kept up to date while the console menu waits for a key.
#include <cstdio>

#include "console/console.h"
#include "ds1620/ds1620.h"
#include "host/clock.h"
#include "lcd/lcd.h"
#include "port/lpt.h"
#include "thermopanel/monitoring.h"
#include "thermopanel/panel_state.h"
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

// Configuration 0x00: continuous conversion (1SHOT clear), CPU clear, and the
// latched THF and TLF flags cleared. The first conversion takes up to a
// second; the wait lets it finish before the first read.
void StartThermometer() {
  DS1620Config(0x00);
  DS1620CommandOnly(kDs1620StartConvert);
  delay(1000);
}

// Keys 3 and 4: the temperature is written again in the new unit by the next
// pass unless its count is 0, and the full redraw of that pass writes it all
// the same. TL needs no reset, as TH forces the redraw.
void ChooseScale(PanelState& state, DisplayScale scale) {
  state.display_scale = scale;
  state.shown_temperature = 0;
  state.shown_th = kNotShown;
}

void Dispatch(PanelState& state, int key) {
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
  PanelState state;
  state.display_scale = kCelsius;
  PortSelect(argc, argv);

  LCDInit();
  StartThermometer();
  state.shown_temperature = kNotShown;
  state.shown_th = kNotShown;
  state.shown_tl = kNotShown;
  state.line2_text_length = 0;

  int key;
  do {
    clrscr();
    std::printf("%s", kMenu);
    // A key typed during a pass is noticed when the pass ends.
    while (!kbhit()) MonitoringPass(state);
    key = getch();
    Dispatch(state, key);
  } while (key != '0');

  LCDLine2();
  LCDString("---- ");
  return 0;
}

const entry::Program kThermopanel = {
    "thermopanel",
    "Shows the DS1620's temperature and its trip points TH and TL on the LCD,\n"
    "keeps them up to date, and sets TH, TL and the scale from a text menu.",
    ThermopanelMain};
