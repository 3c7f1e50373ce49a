// HD44780-compatible LCD controller, driven by pin levels.
//
// Required public interface (the implementation adds its private state and
// may add queries).
#pragma once

#include <cstdint>
#include <string>

#include "sim/violation.h"

namespace sim {

class Hd44780 {
 public:
  Hd44780(int columns, ViolationLog* log);

  // The levels of E, RS and D0-D7 at time t_us; call on every change.
  void OnPins(bool e, bool rs, std::uint8_t data, std::uint64_t t_us);

  // Display data memory of line 0 or 1, position 0-39.
  std::uint8_t ddram(int line, int position) const;
  // The visible window of a line: `columns` codes starting at the shift.
  std::string VisibleCodes(int line) const;
  int address() const;      // address counter (0x00-0x27, 0x40-0x67)
  int shift() const;        // window's first position: 0 unshifted, 1 after one left shift, 39 after one right
  bool display_on() const;
  bool cursor_on() const;
  bool blink_on() const;
  bool increment() const;
  bool eight_bit() const;
  bool two_lines() const;
  int columns() const;
  std::uint64_t instructions() const;  // instructions executed
  std::uint64_t characters() const;    // data writes executed
};

}  // namespace sim
