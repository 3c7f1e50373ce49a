// SPDX-License-Identifier: MIT
// Every backend LPT_BACKEND may name, in one table: its name, the factory
// that makes it, the line --help prints for it and the settings it reads.
// The choice of LPT_BACKEND (port_backend.h), the refusal of an unknown name
// and the usage text (entry/help.h) are all made from it, and a test holds the
// manual pages to it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "port/contract/port_backend.h"

namespace lpt {

// A setting in the environment and what it does, one line of --help.
struct BackendSetting {
  const char* name;  // "LPT_GPIO_CHIP"
  const char* help;  // "the GPIO chip: /dev/gpiochip4, gpiochip4 or 4"
};

struct BackendEntry {
  const char* name;     // the value of LPT_BACKEND: "gpio"
  const char* help;     // what it drives, for --help (at most 52 columns)
  BackendFactory make;  // nullptr while the backend is not in this program
  // Why `make` is missing (nullptr for a backend that an upper layer adds at
  // the program's start, as the simulated add-on is).
  const char* absent;
  std::vector<BackendSetting> settings;
};

// The table, in the order --help lists it; ppdev, the default, first.
const std::vector<BackendEntry>& Backends();

// The entry named `name`, or nullptr.
const BackendEntry* FindBackend(std::string_view name);

// The entry LPT_BACKEND names, nullptr for the default (ppdev), with the
// refusals of MakeBackendFromEnvironment (port_backend.h): nothing is made.
const BackendEntry* ChosenBackend();

// "ppdev, io, gpio, ftdi or sim": the names a user may give.
std::string BackendChoices();

}  // namespace lpt
