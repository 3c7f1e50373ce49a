/*
 * Writes kControlIdle to the control register, then waits 10 ms before returning.
 */
#include "host/clock.h"
#include "host/port_access.h"
#include "lpt/lpt.h"

void PortInit() {
  IoWriteByte(port + kControlOffset, kControlIdle);
  delay(10);
}
