#include "host/clock.h"
#include "port/port_access.h"
#include "port/lpt.h"

void PortInit() {
  IoWriteByte(port + kControlOffset, kControlIdle);
  delay(10);
}
