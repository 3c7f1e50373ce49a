// SPDX-License-Identifier: MIT
// Every backend LPT_BACKEND may name, in one table of the rows the backends
// export (port/contract/backend_row.h): its name, the factory that makes it,
// the line --help prints for it and the settings it reads. The choice of
// LPT_BACKEND (backend_select.h), the refusal of an unknown name and the
// usage text (entry/help.h) are all made from it, and tests hold the manual
// pages and the code's reads to it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "port/contract/backend_row.h"

namespace lpt {

// The table, in the order --help lists it: ppdev, the default, first, then
// io, gpio, ftdi and whatever registered itself.
const std::vector<BackendEntry>& Backends();

// The entry named `name`, or nullptr.
const BackendEntry* FindBackend(std::string_view name);

// The entry LPT_BACKEND names, nullptr for the default (ppdev), with the
// refusals of MakeBackendFromEnvironment (port_backend.h): nothing is made.
const BackendEntry* ChosenBackend();

// "ppdev, io, gpio, ftdi or sim": the names a user may give.
std::string BackendChoices();

// A backend that lives outside this layer (the simulated add-on) joins the
// table for as long as its registration lives; the program's entry point
// registers it before the first port access. A row whose name the table has
// takes that row's place (a factory for a backend the table knows by name,
// or nullptr: as in a build or program without it); another name joins the
// table at its end. When the registration goes the table is as it was.
class [[nodiscard]] BackendRegistration {
 public:
  explicit BackendRegistration(BackendEntry row);
  ~BackendRegistration();
  BackendRegistration(const BackendRegistration&) = delete;
  BackendRegistration& operator=(const BackendRegistration&) = delete;

 private:
  std::string name_;
  std::optional<BackendEntry> replaced_;  // the row it took the place of
};

}  // namespace lpt
