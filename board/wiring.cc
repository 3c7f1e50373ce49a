// SPDX-License-Identifier: MIT
#include "board/wiring.h"

#include <cctype>
#include <string>

namespace board {
namespace {

constexpr const char* kAllSignals = "the signals are D0-D7, E, RS_DQ, RST, CLK and DQ_IN";

// Only a is upper-cased, so b must already be in capitals, as the names in kSignalNames are. Both
// must end together: "D" does not match "D0".
bool SameName(std::string_view a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    // toupper is undefined for a negative char, hence the cast.
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return i == a.size() && b[i] == '\0';
}

int SignalNamed(std::string_view name) {
  for (int s = 0; s < kSignalCount; ++s) {
    if (SameName(name, SignalName(s))) return s;
  }
  return -1;
}

// Strips spaces only, so a tab stays part of the word. The result still points into the caller's
// text.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Always false, so a caller can set the message and return in one statement.
bool Fail(std::string* error, std::string why) {
  *error = std::move(why);
  return false;
}

// Takes one "SIGNAL=PIN" item into *wiring.
bool TakeItem(std::string_view item, const PinNames& pins, Wiring* wiring, std::string* error) {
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
  const int pin = pins.number(number);
  if (pin < 0) {
    return Fail(error, std::string(SignalName(signal)) + "=" + std::string(number) + ": the " +
                           pins.noun + " is not " + pins.valid);
  }
  if (wiring->pin[signal] >= 0) {
    return Fail(error, std::string(SignalName(signal)) + " is given twice");
  }
  // Signals not yet given hold -1 and pin is at least 0 here, so they never match.
  for (int other = 0; other < kSignalCount; ++other) {
    if (wiring->pin[other] == pin) {
      return Fail(error, std::string(pins.noun) + " " + pins.name(pin) + " is given to both " +
                             SignalName(other) + " and " + SignalName(signal));
    }
  }
  wiring->pin[signal] = pin;
  return true;
}

}  // namespace

std::optional<Wiring> ParseWiring(std::string_view text, const PinNames& pins, std::string* error) {
  Wiring wiring;
  // A value-initialized Wiring holds 0, which would count as a given pin; TakeItem and the check
  // below take -1 as not given.
  wiring.pin.fill(-1);
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    // Without a comma, substr(0, npos) takes the whole rest.
    const std::string_view item = Trimmed(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    // Stray commas are harmless: "E=1,,CLK=2," gives two items.
    if (item.empty()) continue;
    if (!TakeItem(item, pins, &wiring, error)) return std::nullopt;
  }
  // Gathers every signal left out, in signal order, so one message names them all: "no line for E,
  // CLK".
  std::string missing;
  for (int s = 0; s < kSignalCount; ++s) {
    if (s == kDqIn || wiring.pin[s] >= 0) continue;
    missing += missing.empty() ? "" : ", ";
    missing += SignalName(s);
  }
  if (!missing.empty()) {
    *error = "no line for " + missing;
    return std::nullopt;
  }
  return wiring;
}

}  // namespace board
