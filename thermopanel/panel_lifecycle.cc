// SPDX-License-Identifier: MIT
#include "thermopanel/panel_lifecycle.h"

#include "ds1620/ds1620.h"
#include "host/clock.h"
#include "lcd/lcd.h"

namespace {

// Configuration 0x00: continuous conversion (1SHOT clear), CPU clear, and the
// latched THF and TLF flags cleared. The first conversion takes up to a
// second; the wait lets it finish before the first read.
void StartThermometer() {
  DS1620Config(0x00);
  DS1620CommandOnly(kDs1620StartConvert);
  delay(1000);
}

}  // namespace

void StartPanel() {
  LCDInit();
  StartThermometer();
}

void EndPanel() {
  LCDLine2();
  LCDString("---- ");
}
