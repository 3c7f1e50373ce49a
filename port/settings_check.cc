// SPDX-License-Identifier: MIT
#include "port/settings_check.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "host/program_name.h"
#include "port/backend_table.h"
#include "port/contract/backend_row.h"
#include "port/contract/held_device.h"
#include "port/ftdi/ftdi_settings.h"
#include "port/gpio/gpio_wiring.h"
#include "port/lpt.h"

namespace lpt {

// Parses the start's settings without opening a device: a bad port argument exits inside
// PortNumber, while a backend setting that does not parse returns 1 after a message.
int CheckStartSettings(const char* port_argument, char* program_name) {
  // PortNumber looks at args[1] only when the count is above 1, so a null port_argument is not
  // dereferenced and counts as port 1.
  char* args[] = {program_name, const_cast<char*>(port_argument), nullptr};
  PortNumber(port_argument != nullptr ? 2 : 1, args);
  const BackendEntry* entry = ChosenBackend();
  if (entry == nullptr) return 0;  // ppdev reads no setting
  const std::string_view name = entry->name;
  std::string error;
  if (name == "gpio") {
    const char* lines = ReadSetting(entry->settings, "LPT_GPIO_LINES");
    // Unset and empty are both accepted, so only text that is present gets parsed.
    if (lines != nullptr && *lines != '\0' && !ParseGpioWiring(lines, &error)) {
      Complain("LPT_GPIO_LINES", error, nullptr);
      return 1;
    }
  } else if (name == "ftdi") {
    FtdiSettings settings;
    if (const char* v = ReadSetting(entry->settings, "LPT_FTDI_DEVICE")) settings.device = v;
    if (const char* v = ReadSetting(entry->settings, "LPT_FTDI_CHANNEL")) settings.channel = v;
    if (const char* v = ReadSetting(entry->settings, "LPT_FTDI_LINES")) settings.lines = v;
    // Runs even with no variable set: each missing one leaves the field as FtdiSettings
    // initialises it.
    if (!ParseFtdiSettings(settings, &error)) {
      std::fprintf(stderr, "%s: %s\n", host::ProgramName(), error.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace lpt
