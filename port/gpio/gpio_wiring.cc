// SPDX-License-Identifier: MIT
#include "port/gpio/gpio_wiring.h"

#include <cctype>
#include <string>

namespace lpt {
namespace {

constexpr const char* kNames[kGpioSignalCount] = {"D0", "D1", "D2",    "D3",  "D4",  "D5",   "D6",
                                                  "D7", "E",  "RS_DQ", "RST", "CLK", "DQ_IN"};

constexpr const char* kAllSignals = "the signals are D0-D7, E, RS_DQ, RST, CLK and DQ_IN";

// Lines beyond any chip are refused here already; the chip's own count is
// checked when it is opened.
constexpr int kLargestLine = 9999;

bool SameName(std::string_view a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return i == a.size() && b[i] == '\0';
}

int SignalNamed(std::string_view name) {
  for (int s = 0; s < kGpioSignalCount; ++s) {
    if (SameName(name, kNames[s])) return s;
  }
  return -1;
}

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

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool Fail(std::string* error, std::string why) {
  *error = std::move(why);
  return false;
}

std::string LineName(int line) {
  return std::to_string(line);
}

constexpr PinNames kGpioLines = {"SIGNAL=LINE", "line", "a number from 0 to 9999", LineNumber,
                                 LineName};

// Takes one "SIGNAL=PIN" item into *wiring.
bool TakeItem(std::string_view item, const PinNames& pins, GpioWiring* wiring, std::string* error) {
  const std::size_t eq = item.find('=');
  if (eq == std::string_view::npos) {
    return Fail(error, "\"" + std::string(item) + "\" is not " + pins.item);
  }
  const std::string_view name = Trimmed(item.substr(0, eq));
  const std::string_view number = Trimmed(item.substr(eq + 1));
  const int signal = SignalNamed(name);
  if (signal < 0) {
    return Fail(error, "unknown signal \"" + std::string(name) + "\" (" + kAllSignals + ")");
  }
  const int line = pins.number(number);
  if (line < 0) {
    return Fail(error, std::string(kNames[signal]) + "=" + std::string(number) + ": the " +
                           pins.noun + " is not " + pins.valid);
  }
  if (wiring->line[signal] >= 0) {
    return Fail(error, std::string(kNames[signal]) + " is given twice");
  }
  for (int other = 0; other < kGpioSignalCount; ++other) {
    if (wiring->line[other] == line) {
      return Fail(error, std::string(pins.noun) + " " + pins.name(line) + " is given to both " +
                             kNames[other] + " and " + kNames[signal]);
    }
  }
  wiring->line[signal] = line;
  return true;
}

}  // namespace

const char* GpioSignalName(int signal) {
  return signal >= 0 && signal < kGpioSignalCount ? kNames[signal] : "?";
}

GpioWiring DefaultGpioWiring() {
  GpioWiring w;
  w.line = {23,          24, 25, 5, 6, 12, 13, 26, /*E*/ 22, /*RS_DQ*/ 27, /*RST*/ 17, /*CLK*/ 4,
            /*DQ_IN*/ -1};
  return w;
}

std::optional<GpioWiring> ParseGpioWiring(std::string_view text, std::string* error) {
  return ParseWiring(text, kGpioLines, error);
}

std::optional<GpioWiring> ParseWiring(std::string_view text, const PinNames& pins,
                                      std::string* error) {
  GpioWiring wiring;
  wiring.line.fill(-1);
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = Trimmed(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (item.empty()) continue;
    if (!TakeItem(item, pins, &wiring, error)) return std::nullopt;
  }
  std::string missing;
  for (int s = 0; s < kGpioSignalCount; ++s) {
    if (s == kGpioDqIn || wiring.line[s] >= 0) continue;
    missing += missing.empty() ? "" : ", ";
    missing += kNames[s];
  }
  if (!missing.empty()) {
    *error = "no line for " + missing;
    return std::nullopt;
  }
  return wiring;
}

std::string GpioChipPath(const char* setting, int n) {
  if (setting == nullptr || *setting == '\0') return "/dev/gpiochip" + std::to_string(n - 1);
  const std::string s = setting;
  if (s.find('/') != std::string::npos) return s;
  if (s.find_first_not_of("0123456789") == std::string::npos) return "/dev/gpiochip" + s;
  return "/dev/" + s;
}

}  // namespace lpt
