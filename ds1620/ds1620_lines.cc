// SPDX-License-Identifier: MIT
// The DS1620's three lines, each a read-modify-write of the control register
// that changes one bit. /RST (bit 2) is not inverted by the port; CLK (bit 3)
// and the DQ drive (bit 1) are, so driving them high clears the bit.
#include "ds1620/ds1620.h"
#include "port/control_lines.h"
#include "port/lpt.h"

void DS1620ResetHigh() {
  SetControlBits(kResetMask);
}
void DS1620ResetLow() {
  ClearControlBits(kResetMask);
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
