// TEMPORARY until the ppdev backend lands.
#include <cstdio>
#include "host/port_backend.h"
namespace host {
namespace {
class PpdevBackend : public PortBackend {
 public:
  std::uint16_t Open(int n) override {
    // Ports count from 1 here and parport devices from 0, so Open(1) names /dev/parport0 in the
    // message.
    std::fprintf(stderr, "%s: /dev/parport%d: not implemented yet\n", ProgramName(), n - 1);
    return 0;
  }
  std::uint8_t Read(int) override { return 0; }
  void Write(int, std::uint8_t) override {}
};
}  // namespace
std::unique_ptr<PortBackend> MakePpdevBackend() { return std::make_unique<PpdevBackend>(); }
std::unique_ptr<PortBackend> MakeDirectIoBackend() { return std::make_unique<PpdevBackend>(); }
}  // namespace host
