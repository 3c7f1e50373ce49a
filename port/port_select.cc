// SPDX-License-Identifier: MIT
#include <cstdio>
#include <cstdlib>

#include "host/clock.h"
#include "port/lpt.h"
#include "port/port_access.h"

void ParameterError() {
  std::printf("Parameter error\n");
  std::exit(1);
}

// Only the first argument is looked at, and of it only its first two
// characters; nothing touches the port before PortInit, so every failure
// leaves the port as it was.
void PortSelect(int argc, char** argv) {
  if (argc <= 1) {
    LPTport = 1;
  } else {
    const char* arg = argv[1];
    if (arg[0] != '/') ParameterError();
    if (arg[1] < '1' || arg[1] > '4') {
      std::printf("Invalid port number\n");
      std::exit(1);
    }
    LPTport = static_cast<std::int16_t>(arg[1] - '0');
  }
  port = PrinterPortBase(LPTport);
  if (port == 0) {
    std::printf("LPT%d not available\n", LPTport);
    std::exit(1);
  }
  delay(250);
  PortInit();
}
