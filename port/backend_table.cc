// SPDX-License-Identifier: MIT
#include "port/backend_table.h"

#include <cstring>

namespace lpt {
namespace {

// Keeps the list of port backends in a function-local static, built on first use, so registration
// works even from another file's static initializer. Lookups and the joined names read it through
// a const view. RegisterBackend alone changes it, so it must run before the lookup that needs its
// factory.
std::vector<BackendEntry>& MutableBackends() {
  static std::vector<BackendEntry> table = {
      {"ppdev", "the kernel's ppdev driver, /dev/parport0 for /1", MakePpdevBackend, nullptr, {}},
      {"io", "direct port I/O (x86, root only)", MakeDirectIoBackend, nullptr, {}},
      {"gpio",
       "the board on GPIO lines, /dev/gpiochip0 for /1",
       MakeGpioBackend,
       nullptr,
       {{"LPT_GPIO_CHIP", "the GPIO chip: /dev/gpiochip4, gpiochip4 or 4"},
        {"LPT_GPIO_LINES", "wiring, SIGNAL=LINE,...: D0=23,...,E=22,RS_DQ=27,..."}}},
      {"ftdi",
       "the board on an FT232H or FT2232H USB adapter",
#if LPTDEMO_HAVE_FTDI
       MakeFtdiBackend,
#else
       nullptr,
#endif
       "this build has no ftdi backend (it was built without libftdi1-dev)",
       {{"LPT_FTDI_DEVICE", "the adapter: i:VID:PID[:INDEX], s:VID:PID:SERIAL, d:BUS/DEV"},
        {"LPT_FTDI_CHANNEL", "A (default) or B, the channel of an FT2232H"},
        {"LPT_FTDI_LINES", "wiring, SIGNAL=PIN,...: D0=AD0,...,E=AC0,RS_DQ=AC1,..."}}},
      {"sim",
       "the simulated add-on, drawn beside the menu",
       nullptr,
       nullptr,
       {{"LPTSIM_PORTS", "simulated ports present, e.g. 1,3 (default 1)"},
        {"LPTSIM_TEMP", "drift (default), degrees Celsius, or file:PATH"},
        {"LPTSIM_EEPROM", "the simulated DS1620's memory file, or none"},
        {"LPTSIM_VIEW", "auto (default), none, or a terminal such as /dev/pts/3"},
        {"LPTSIM_LCD", "columns of the simulated LCD: 16 (default), 20, 24, 40"},
        {"LPTSIM_TRACE", "a VCD waveform file of the port's pins"},
        {"LPTSIM_DUMP", "a JSON snapshot file of the board, written at the end"}}},
  };
  return table;
}

}  // namespace

const std::vector<BackendEntry>& Backends() {
  return MutableBackends();
}

const BackendEntry* FindBackend(std::string_view name) {
  for (const BackendEntry& b : Backends()) {
    if (name == b.name) return &b;
  }
  return nullptr;
}

std::string BackendChoices() {
  const std::vector<BackendEntry>& table = Backends();
  std::string text;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The last name is joined by " or ", those between by a comma: with five entries, i = 4 gives
    // 4 + 1 == 5. A lone entry gets no separator.
    if (i > 0) text += i + 1 == table.size() ? " or " : ", ";
    text += table[i].name;
  }
  return text;
}

void RegisterBackend(const char* name, BackendFactory factory) {
  for (BackendEntry& b : MutableBackends()) {
    if (std::strcmp(b.name, name) == 0) {
      // Only the factory changes: help, settings and position stay, and a repeated registration
      // replaces the earlier one.
      b.make = factory;
      return;
    }
  }
  // The entry stores the caller's pointer, so the name must outlive the table. Growth may move
  // entries, invalidating pointers FindBackend returned earlier.
  MutableBackends().push_back({name, "", factory, nullptr, {}});
}

}  // namespace lpt
