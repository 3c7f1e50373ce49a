// SPDX-License-Identifier: MIT
// Chooses the port backend from LPT_BACKEND, once per run. With raised
// privileges only the default (ppdev) may be had: the others reach the
// hardware directly (io) or write files the user names (sim).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/privilege.h"
#include "host/program_name.h"
#include "port/port_backend.h"

namespace lpt {
void ForgetOpenPort();  // port_access.cc

namespace {

struct NamedBackend {
  const char* name;
  BackendFactory make;
};

std::vector<NamedBackend>& Registered() {
  static std::vector<NamedBackend> backends;
  return backends;
}

std::unique_ptr<PortBackend>& Slot() {
  static std::unique_ptr<PortBackend> backend;
  return backend;
}

// "ppdev, io, gpio or sim": the names a user may give, for the refusal.
std::string Choices() {
  std::vector<std::string> names = {"ppdev", "io", "gpio"};
  for (const NamedBackend& b : Registered()) names.emplace_back(b.name);
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

void RegisterBackend(const char* name, BackendFactory factory) {
  for (NamedBackend& b : Registered()) {
    if (std::strcmp(b.name, name) == 0) {
      b.make = factory;
      return;
    }
  }
  Registered().push_back({name, factory});
}

std::unique_ptr<PortBackend> MakeBackendFromEnvironment() {
  if (host::RaisedPrivileges()) {
    // TrustedEnv hides the setting; the refusal names what was asked for.
    const char* asked = std::getenv("LPT_BACKEND");
    if (asked != nullptr && *asked != '\0' && std::strcmp(asked, "ppdev") != 0) {
      std::fprintf(stderr, "%s: LPT_BACKEND=%s: %s\n", host::ProgramName(), asked,
                   host::kRefusedWithRaisedPrivileges);
      std::exit(1);
    }
  }
  const char* name = host::TrustedEnv("LPT_BACKEND");
  if (name == nullptr || *name == '\0' || std::strcmp(name, "ppdev") == 0) {
    return MakePpdevBackend();
  }
  if (std::strcmp(name, "io") == 0) return MakeDirectIoBackend();
  if (std::strcmp(name, "gpio") == 0) return MakeGpioBackend();
  for (const NamedBackend& b : Registered()) {
    if (std::strcmp(b.name, name) == 0) return b.make();
  }
  std::fprintf(stderr, "%s: LPT_BACKEND=%s: unknown backend (use %s)\n", host::ProgramName(), name,
               Choices().c_str());
  std::exit(1);
}

void SetPortBackend(std::unique_ptr<PortBackend> backend) {
  Slot() = std::move(backend);
  ForgetOpenPort();
}

PortBackend& ActivePortBackend() {
  auto& slot = Slot();
  if (!slot) slot = MakeBackendFromEnvironment();
  return *slot;
}

}  // namespace lpt
