// SPDX-License-Identifier: MIT
#include "thermopanel/setpoint_entry.h"

#include <cstdio>

#include "console/console.h"
#include "ds1620/ds1620.h"
#include "host/clock.h"

namespace {

// The message stays on the console for the wait; the menu comes back after it.
void RefuseSetpoint() {
  std::printf("\nError: Out of Range\a");
  delay(1000);
}

}  // namespace

void SetpointEntry(PanelState& state, Setpoint which) {
  const bool high = which == Setpoint::kHigh;
  std::printf(high ? "\nHigh setpoint (in degrees " : "\nLow setpoint (in degrees ");
  putch(state.display_scale == kFahrenheit ? 'F' : 'C');
  std::printf(") ");

  float& value = high ? state.th : state.tl;
  const int scanned = ScanFloat(&value);
  if (scanned != 1) {
    // Text that is not a number would otherwise meet every later prompt.
    if (scanned == 0) console::DiscardPendingLine();
    RefuseSetpoint();
    return;
  }
  if (state.display_scale == kFahrenheit) value = FahrenheitToCelsius(value);
  if (!SetpointInRange(value)) {
    RefuseSetpoint();
    return;
  }
  const std::int16_t count = SetpointToCount(value);
  if (high) {
    DS1620CommandWrite(kDs1620WriteTH, count);
    state.shown_th = kNotShown;
  } else {
    DS1620CommandWrite(kDs1620WriteTL, count);
    state.shown_tl = kNotShown;
  }
}
