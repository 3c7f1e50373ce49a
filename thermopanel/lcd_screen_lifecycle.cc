// SPDX-License-Identifier: MIT
#include "thermopanel/lcd_screen_lifecycle.h"

#include "ds1620/ds1620.h"
#include "host/clock.h"
#include "lcd/lcd.h"

namespace {

// The first conversion's wait, in steps a stop is looked at between.
constexpr int kFirstConversionMs = 1000;
constexpr int kStopCheckMs = 50;

// Configuration 0x00: continuous conversion (1SHOT clear), CPU clear, and the
// latched THF and TLF flags cleared. The first conversion takes up to a
// second; the wait lets it finish before the first read.
void StartThermometer(bool (*stop_asked)()) {
  DS1620Config(0x00);
  DS1620CommandOnly(kDs1620StartConvert);
  if (stop_asked == nullptr) {
    delay(kFirstConversionMs);
    return;
  }
  for (int waited = 0; waited < kFirstConversionMs && !stop_asked(); waited += kStopCheckMs) {
    delay(kStopCheckMs);
  }
}

}  // namespace

void StartLcdScreen(bool (*stop_asked)()) {
  LCDInit();
  StartThermometer(stop_asked);
}

void EndLcdScreen() {
  LCDLine2();
  LCDString("---- ");
}
