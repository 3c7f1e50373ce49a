// SPDX-License-Identifier: MIT
// Fuzzes the gpio backend's LPT_GPIO_LINES reader and the chip path.
//
// Checked on every input:
//   - a wiring it accepts gives every signal but DQ_IN a line, no line to
//     two signals, every line within 0-9999;
//   - written back as SIGNAL=LINE pairs, an accepted wiring reads back the
//     same (the reader keeps nothing but the pairs);
//   - a refusal always says why;
//   - the chip path of any LPT_GPIO_CHIP value is never empty.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "port/gpio/gpio_wiring.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<board::Wiring> w = lpt::ParseGpioWiring(text, &error);
  if (!w) {
    if (error.empty()) std::abort();
  } else {
    std::set<int> lines;
    std::string again;
    for (int s = 0; s < board::kSignalCount; ++s) {
      const int line = w->pin[s];
      if (line < 0) {
        if (s != board::kDqIn) std::abort();
        continue;
      }
      if (line > 9999 || !lines.insert(line).second) std::abort();
      again +=
          std::string(again.empty() ? "" : ",") + board::SignalName(s) + "=" + std::to_string(line);
    }
    std::string error_again;
    const std::optional<board::Wiring> w2 = lpt::ParseGpioWiring(again, &error_again);
    if (!w2 || w2->pin != w->pin) std::abort();
  }
  const std::string chip(text.c_str());  // as the environment would hold it
  if (lpt::GpioChipPath(chip.c_str(), 1 + static_cast<int>(size % 4)).empty()) std::abort();
  return 0;
}
