// SPDX-License-Identifier: MIT
#include <cstdio>
#include <cstdlib>

#include "host/clock.h"
#include "port/lpt.h"
#include "port/port_access.h"

namespace {
// Where "LPTn not available" goes: the menu's standard output, unless a mode
// whose standard output is data moved it.
std::FILE* refusals = nullptr;
}  // namespace

void PortRefusalsToStandardError() {
  refusals = stderr;
}

void ParameterError() {
  std::printf("Parameter error\n");
  std::exit(1);
}

// Only the first argument is looked at, and of it only its first two
// characters; nothing touches the port before PortInit, so every failure
// leaves the port as it was.
std::int16_t PortNumber(int argc, char** argv) {
  if (argc <= 1) return 1;
  const char* arg = argv[1];
  if (arg[0] != '/') ParameterError();
  if (arg[1] < '1' || arg[1] > '4') {
    std::printf("Invalid port number\n");
    std::exit(1);
  }
  return static_cast<std::int16_t>(arg[1] - '0');
}

void PortSelect(int argc, char** argv) {
  LPTport = PortNumber(argc, argv);
  port = PrinterPortBase(LPTport);
  if (port == 0) {
    std::fprintf(refusals != nullptr ? refusals : stdout, "LPT%d not available\n", LPTport);
    std::exit(1);
  }
  delay(250);
  PortInit();
}
