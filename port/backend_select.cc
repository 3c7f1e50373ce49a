// SPDX-License-Identifier: MIT
// Chooses the port backend from LPT_BACKEND, once per run. With raised
// privileges only the default (ppdev) may be had: the others reach the
// hardware directly (io) or write files the user names (sim).
#include "port/backend_select.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/idle_wait.h"
#include "host/privilege.h"
#include "host/program_name.h"
#include "port/backend_table.h"
#include "port/ppdev/ppdev_backend.h"

namespace lpt {
void ForgetOpenPort();  // port_access.cc

namespace {

std::unique_ptr<PortBackend>& Slot() {
  static std::unique_ptr<PortBackend> backend;
  return backend;
}

// The host's "about to wait", for the backend in use.
void BeforeWait(void*, int wait_ms) {
  if (Slot()) Slot()->BeforeWait(wait_ms);
}

void Install(std::unique_ptr<PortBackend> backend) {
  Slot() = std::move(backend);
  if (Slot()) {
    host::OnIdleWait(BeforeWait, nullptr);
  } else {
    host::CancelIdleWait(BeforeWait, nullptr);
  }
}

}  // namespace

const BackendEntry* ChosenBackend() {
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
  if (name == nullptr || *name == '\0') return nullptr;
  const BackendEntry* entry = FindBackend(name);
  if (entry == nullptr) {
    std::fprintf(stderr, "%s: LPT_BACKEND=%s: unknown backend (use %s)\n", host::ProgramName(),
                 name, BackendChoices().c_str());
    std::exit(1);
  }
  if (entry->make == nullptr) {
    std::fprintf(stderr, "%s: LPT_BACKEND=%s: %s\n", host::ProgramName(), name,
                 entry->absent != nullptr ? entry->absent : "not available in this program");
    std::exit(1);
  }
  return entry;
}

std::unique_ptr<PortBackend> MakeBackendFromEnvironment() {
  const BackendEntry* entry = ChosenBackend();
  return entry == nullptr ? MakePpdevBackend() : entry->make();
}

void SetPortBackend(std::unique_ptr<PortBackend> backend) {
  Install(std::move(backend));
  ForgetOpenPort();
}

PortBackend& ActivePortBackend() {
  if (!Slot()) Install(MakeBackendFromEnvironment());
  return *Slot();
}

PortBackend* InstalledPortBackend() {
  return Slot().get();
}

}  // namespace lpt
