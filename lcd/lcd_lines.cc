// SPDX-License-Identifier: MIT
// The LCD's two control lines, each a read-modify-write of the control
// register that changes one bit. E and RS are inverted by the port: driving a
// line high clears its bit.
#include "lcd/lcd.h"
#include "port/control_lines.h"
#include "port/lpt.h"

void LCDRSHigh() {
  ClearControlBits(kLcdRsMask);
}
void LCDRSLow() {
  SetControlBits(kLcdRsMask);
}
void LCDEnableHigh() {
  ClearControlBits(kLcdEnableMask);
}
void LCDEnableLow() {
  SetControlBits(kLcdEnableMask);
}
