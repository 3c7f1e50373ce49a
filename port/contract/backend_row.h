// SPDX-License-Identifier: MIT
// A backend's row of the table of backends (port/backend_table.h): its name
// for LPT_BACKEND, the factory that makes it, the line --help prints for it
// and the settings it reads. Each backend exports its own row and reads its
// settings through that row's list (ReadSetting), so that what the code
// reads, what --help shows and what the manual pages describe cannot drift
// apart.
#pragma once

#include <memory>
#include <vector>

#include "port/contract/port_backend.h"

namespace lpt {

// A setting in the environment and what it does, one line of --help.
struct BackendSetting {
  const char* name;  // "LPT_GPIO_CHIP"
  const char* help;  // "the GPIO chip: /dev/gpiochip4, gpiochip4 or 4"
};

using BackendFactory = std::unique_ptr<PortBackend> (*)();

struct BackendEntry {
  const char* name;     // the value of LPT_BACKEND: "gpio"
  const char* help;     // what it drives, for --help (at most 52 columns)
  BackendFactory make;  // nullptr while the backend is not in this program
  // Why `make` is missing (nullptr for a backend that an upper layer adds at
  // the program's start, as the simulated add-on is).
  const char* absent;
  std::vector<BackendSetting> settings;
};

// The value of the setting `name` in the environment as the program may
// trust it (secure_getenv: nothing when the kernel marked the process
// AT_SECURE, as for set-user-ID, set-group-ID or file capabilities), nullptr
// when unset. `name` must be one of `settings`, the list of a backend's row: a
// setting read without being listed is a fault of the program, which ends
// it with a message saying so.
const char* ReadSetting(const std::vector<BackendSetting>& settings, const char* name);

}  // namespace lpt
