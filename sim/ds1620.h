// DS1620 digital thermometer and thermostat, driven by pin levels.
//
// Required public interface (the implementation adds its private state and
// may add queries).
#pragma once

#include <cstdint>
#include <string>

#include "sim/violation.h"

namespace sim {

class Ds1620 {
 public:
  // eeprom_path: file keeping TH, TL and the nonvolatile configuration bits
  // across runs; "" for a volatile chip with factory values.
  Ds1620(std::string eeprom_path, ViolationLog* log);

  // The levels of /RST, CLK and the PC's drive of DQ at time t_us; call on
  // every change.
  void OnPins(bool rst, bool clk, bool dq_from_pc, std::uint64_t t_us);
  // True while the chip pulls DQ low (it is sending a 0).
  bool PullsDqLow() const;

  // Test and user back door: what the sensor senses, in degrees Celsius
  // (quantised to half degrees and limited to -55..125 as the chip does at
  // its next conversion).
  void SetSensedCelsius(double celsius);

  int temperature() const;  // temperature register as a half-degree count
  int th() const;           // half-degree counts
  int tl() const;
  std::uint8_t config() const;  // DONE THF TLF NVB 1 0 CPU 1SHOT
  bool converting() const;
  bool thigh() const;
  bool tlow() const;
  bool tcom() const;
  std::uint64_t transactions() const;
};

}  // namespace sim
