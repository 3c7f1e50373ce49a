// TEMPORARY: printer port without devices; replaced by the sim/ adapter.
#include <cstdlib>
#include <string>

#include "host/port_backend.h"

namespace host {
namespace {
class SimBackend : public PortBackend {
 public:
  std::uint16_t Open(int n) override {
    static const std::uint16_t kBases[] = {0x378, 0x278, 0x3BC, 0x2BC};
    const char* ports = std::getenv("LPTSIM_PORTS");
    // Unset, the variable stands for port 1 alone; set but empty, it leaves no port to open.
    std::string list = ports ? ports : "1";
    for (char c : list) {
      // Each character is compared on its own, so "13" lists ports 1 and 3: Open(3) returns 0x3BC,
      // while Open(2) matches nothing and returns 0.
      if (c == '0' + n) return kBases[n - 1];
    }
    return 0;
  }
  std::uint8_t Read(int reg) override { return reg == 2 ? control_ : reg == 1 ? 0x7F : data_; }
  void Write(int reg, std::uint8_t v) override {
    // Only the low six bits are kept: after a write of 0xFF, register 2 reads back 0x3F.
    if (reg == 2) control_ = v & 0x3F;
    if (reg == 0) data_ = v;
  }
 private:
  std::uint8_t data_ = 0, control_ = 0;
};
}  // namespace
std::unique_ptr<PortBackend> MakeSimBackend() { return std::make_unique<SimBackend>(); }
}  // namespace host
