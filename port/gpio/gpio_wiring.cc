// SPDX-License-Identifier: MIT
#include "port/gpio/gpio_wiring.h"

#include <string>

namespace lpt {
namespace {

// Lines beyond any chip are refused here already; the chip's own count is
// checked when it is opened.
constexpr int kLargestLine = 9999;

// A decimal line offset, or -1.
int LineNumber(std::string_view text) {
  if (text.empty() || text.size() > 4) return -1;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n <= kLargestLine ? n : -1;
}

std::string LineName(int line) {
  return std::to_string(line);
}

constexpr board::PinNames kGpioLines = {"SIGNAL=LINE", "line", "a number from 0 to 9999",
                                        LineNumber, LineName};

}  // namespace

board::Wiring DefaultGpioWiring() {
  board::Wiring w;
  w.pin = {23,          24, 25, 5, 6, 12, 13, 26, /*E*/ 22, /*RS_DQ*/ 27, /*RST*/ 17, /*CLK*/ 4,
           /*DQ_IN*/ -1};
  return w;
}

std::optional<board::Wiring> ParseGpioWiring(std::string_view text, std::string* error) {
  return board::ParseWiring(text, kGpioLines, error);
}

std::string GpioChipPath(const char* setting, int n) {
  if (setting == nullptr || *setting == '\0') return "/dev/gpiochip" + std::to_string(n - 1);
  const std::string s = setting;
  if (s.find('/') != std::string::npos) return s;
  if (s.find_first_not_of("0123456789") == std::string::npos) return "/dev/gpiochip" + s;
  return "/dev/" + s;
}

}  // namespace lpt
