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

std::optional<std::int16_t> SetpointCount(float typed, DisplayScale scale) {
  const float celsius = scale == kFahrenheit ? FahrenheitToCelsius(typed) : typed;
  if (!SetpointInRange(celsius)) return std::nullopt;
  return SetpointToCount(celsius);
}

void WriteSetpoint(Setpoint which, std::int16_t count) {
  DS1620CommandWrite(which == Setpoint::kHigh ? kDs1620WriteTH : kDs1620WriteTL, count);
}

void SetpointEntry(LcdScreen& state, Setpoint which) {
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
  const std::optional<std::int16_t> count = SetpointCount(value, state.display_scale);
  if (!count) {
    RefuseSetpoint();
    return;
  }
  WriteSetpoint(which, *count);
  (high ? state.shown_th : state.shown_tl) = kNotShown;
}
