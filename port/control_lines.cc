// SPDX-License-Identifier: MIT
#include "port/control_lines.h"

#include "port/lpt.h"
#include "port/port_access.h"

// Changes selected control bits by read, modify, write; the two port accesses are separate, so an
// intervening write would be lost.
void SetControlBits(std::uint8_t mask) {
  IoWriteByte(port + kControlOffset, IoReadByte(port + kControlOffset) | mask);
}

void ClearControlBits(std::uint8_t mask) {
  IoWriteByte(port + kControlOffset,
              static_cast<std::uint8_t>(IoReadByte(port + kControlOffset) & ~mask));
}
