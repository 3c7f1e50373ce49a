// SPDX-License-Identifier: MIT
#include "simport/board_from_settings.h"

#include <memory>

#include "simport/eeprom_file_store.h"
#include "simport/temperature_setting.h"
#include "simport/vcd_file.h"

namespace simport {

// Turns the settings into a board configuration. Ports, LCD width and the data bus choice are
// copied across and the sensor is built from the temperature setting. An empty path skips its
// assignment, so no store or waveform object is created for it.
sim::BoardConfig BoardConfigFromSettings(const SimSettings& settings) {
  sim::BoardConfig config;
  config.ports = settings.ports;
  config.lcd_columns = settings.lcd_columns;
  config.sensor = MakeTemperatureSensor(settings.temperature);
  if (!settings.eeprom_path.empty()) {
    config.eeprom = std::make_shared<FileEepromStore>(settings.eeprom_path);
  }
  if (!settings.trace_path.empty()) config.trace = std::make_shared<VcdFile>(settings.trace_path);
  config.trace_data_bus = settings.trace_data_bus;
  return config;
}

}  // namespace simport
