// SPDX-License-Identifier: MIT
// The DS1620's three lines, each a read-modify-write of the control register
// that changes one bit. /RST (bit 2) is not inverted by the port; CLK (bit 3)
// and the DQ drive (bit 1) are, so driving them high clears the bit.
//
// /RST high is an open transaction, which an ending signal must not cut: a
// real chip would keep half a command, or a TH or TL half written. The
// ending waits from the rising edge of /RST to its falling edge (at most a
// transaction's length), then ends the program with the lines at rest.
#include "ds1620/ds1620.h"
#include "host/ending_signals.h"
#include "port/control_lines.h"
#include "port/lpt.h"

void DS1620ResetHigh() {
  host::HoldEndings();
  SetControlBits(kResetMask);
}
void DS1620ResetLow() {
  ClearControlBits(kResetMask);
  host::ReleaseEndings();
}
void DS1620ClkHigh() {
  ClearControlBits(kClockMask);
}
void DS1620ClkLow() {
  SetControlBits(kClockMask);
}
void DS1620DataHigh() {
  ClearControlBits(kDqOutMask);
}
void DS1620DataLow() {
  SetControlBits(kDqOutMask);
}
