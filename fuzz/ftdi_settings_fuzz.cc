// SPDX-License-Identifier: MIT
// Fuzzes the ftdi backend's settings: LPT_FTDI_DEVICE, LPT_FTDI_CHANNEL and
// LPT_FTDI_LINES, split from one input at its first two newlines.
//
// Checked on every input:
//   - a device string it accepts is written back by FtdiDeviceString as one
//     that reads back the same device;
//   - a wiring it accepts gives every signal but DQ_IN a pin, no pin to two
//     signals, every pin one the MPSSE sets (AD0-AD7, AC0-AC7), neither E
//     nor CLK nor RST on a pin the UART mode drives high (AD0, AD2, AD4);
//     written back as SIGNAL=PIN pairs it reads back the same;
//   - a refusal always names the setting.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "port/ftdi/ftdi_settings.h"

namespace {

std::string Take(std::string* rest) {
  const std::size_t nl = rest->find('\n');
  const std::string field = rest->substr(0, nl);
  *rest = nl == std::string::npos ? "" : rest->substr(nl + 1);
  return std::string(field.c_str());  // as the environment would hold it
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string rest(reinterpret_cast<const char*>(data), size);
  lpt::FtdiSettings settings;
  settings.device = Take(&rest);
  settings.channel = Take(&rest);
  settings.lines = std::string(rest.c_str());
  std::string error;
  const std::optional<lpt::FtdiConfig> config = lpt::ParseFtdiSettings(settings, &error);
  if (!config) {
    if (error.rfind("LPT_FTDI_", 0) != 0) std::abort();
    return 0;
  }
  std::string again_error;
  const std::string device = lpt::FtdiDeviceString(config->device);
  const auto device_again = lpt::ParseFtdiDevice(device, &again_error);
  if (!device_again || !(*device_again == config->device)) std::abort();

  std::set<int> pins;
  std::string wiring;
  for (int s = 0; s < board::kSignalCount; ++s) {
    const int pin = config->wiring.pin[s];
    if (pin < 0) {
      if (s != board::kDqIn) std::abort();
      continue;
    }
    if (pin >= lpt::kFtdiLowPins + 8 || !pins.insert(pin).second) std::abort();
    const bool strobe = s == board::kE || s == board::kClk || s == board::kRst;
    if (strobe && (pin == 0 || pin == 2 || pin == 4)) std::abort();
    wiring += std::string(wiring.empty() ? "" : ",") + board::SignalName(s) + "=" +
              lpt::FtdiPinName(pin);
  }
  const auto wiring_again = lpt::ParseFtdiWiring(wiring, &again_error);
  if (!wiring_again || wiring_again->pin != config->wiring.pin) std::abort();
  return 0;
}
