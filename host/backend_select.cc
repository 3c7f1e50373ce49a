// Chooses the port backend from LPT_BACKEND, once per run.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/port_backend.h"

namespace host {
// Keeps one port backend for the whole process: the first ActivePortBackend call fills the empty
// slot from the environment, and later calls return that same object until SetPortBackend replaces
// it.
void ForgetOpenPort();  // port_access.cc

namespace {
std::unique_ptr<PortBackend>& Slot() {
  static std::unique_ptr<PortBackend> backend;
  return backend;
}
}  // namespace

const char* ProgramName() { return program_invocation_short_name; }

std::unique_ptr<PortBackend> MakeBackendFromEnvironment() {
  const char* name = std::getenv("LPT_BACKEND");
  if (name == nullptr || *name == '\0' || std::strcmp(name, "ppdev") == 0) {
    return MakePpdevBackend();
  }
  if (std::strcmp(name, "io") == 0) return MakeDirectIoBackend();
  if (std::strcmp(name, "sim") == 0) return MakeSimBackend();
  std::fprintf(stderr, "%s: LPT_BACKEND=%s: unknown backend (use ppdev, io or sim)\n",
               ProgramName(), name);
  std::exit(1);
}

// The move destroys the previous backend, so references to it from ActivePortBackend end here.
// Passing null empties the slot, and the next ActivePortBackend call reads LPT_BACKEND again.
void SetPortBackend(std::unique_ptr<PortBackend> backend) {
  Slot() = std::move(backend);
  ForgetOpenPort();
}

PortBackend& ActivePortBackend() {
  auto& slot = Slot();
  if (!slot) slot = MakeBackendFromEnvironment();
  return *slot;
}

}  // namespace host
