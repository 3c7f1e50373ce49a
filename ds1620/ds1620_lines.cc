// The DS1620's three lines, each a read-modify-write of the control register
// that changes one bit. /RST (bit 2) is not inverted by the port; CLK (bit 3)
// and the DQ drive (bit 1) are, so driving them high clears the bit.
#include "ds1620/ds1620.h"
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

void DS1620ResetHigh() {
  SetControlBit(kResetMask);
}
void DS1620ResetLow() {
  ClearControlBit(kResetMask);
}
void DS1620ClkHigh() {
  ClearControlBit(kClockMask);
}
void DS1620ClkLow() {
  SetControlBit(kClockMask);
}
void DS1620DataHigh() {
  ClearControlBit(kDqOutMask);
}
void DS1620DataLow() {
  SetControlBit(kDqOutMask);
}
