// The LCD's two control lines, each a read-modify-write of the control
// register that changes one bit. E and RS are inverted by the port: driving a
// line high clears its bit.
#include "lcd/lcd.h"
#include "port/lpt.h"
#include "port/port_access.h"

namespace {

void ClearControlBit(std::uint8_t mask) {
  IoWriteByte(port + kControlOffset, IoReadByte(port + kControlOffset) & ~mask);
}

void SetControlBit(std::uint8_t mask) {
  IoWriteByte(port + kControlOffset, IoReadByte(port + kControlOffset) | mask);
}

}  // namespace

void LCDRSHigh() {
  ClearControlBit(kLcdRsMask);
}
void LCDRSLow() {
  SetControlBit(kLcdRsMask);
}
void LCDEnableHigh() {
  ClearControlBit(kLcdEnableMask);
}
void LCDEnableLow() {
  SetControlBit(kLcdEnableMask);
}
