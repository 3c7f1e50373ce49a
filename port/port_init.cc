// SPDX-License-Identifier: MIT
#include "host/clock.h"
#include "port/lpt.h"
#include "port/port_access.h"

void PortInit() {
  // port must be set by now, or IoWriteByte ends the program.
  IoWriteByte(port + kControlOffset, kControlIdle);
  delay(10);
}
