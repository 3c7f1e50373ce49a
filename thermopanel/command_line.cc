// SPDX-License-Identifier: MIT
#include "thermopanel/command_line.h"

#include <cctype>
#include <iterator>

#include "console/number_scanner.h"

namespace {

enum OptionIndex { kMonitor, kRead, kJson, kPrometheus, kScale, kSetTh, kSetTl };

constexpr lpt::LongOption kOptions[] = {
    {"monitor", false}, {"read", false},  {"json", false},  {"prometheus", false},
    {"scale", true},    {"set-th", true}, {"set-tl", true},
};

OptionIndex Which(const lpt::GivenOption& given) {
  return static_cast<OptionIndex>(given.option - std::begin(kOptions));
}

// A temperature as the menu's set-point entry reads it: the whole value one
// number, to the nearest single-precision value. Whether it is in range is
// decided later, as in the menu.
std::optional<float> Temperature(std::string_view text) {
  // The number reader would skip blanks before the number; a value is the
  // number alone.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
  const console::ScannedNumber n = console::ScanNumber(text, true);
  if (n.status != console::ScannedNumber::Status::kNumber || n.consumed != text.size()) {
    return std::nullopt;
  }
  return n.value;
}

}  // namespace

std::optional<ThermopanelRequest> ReadThermopanelOptions(int argc, char** argv,
                                                         std::string* error) {
  ThermopanelRequest request;
  request.line = lpt::SplitLongOptions(argc, argv, kOptions);
  if (!request.line.misuse.empty()) {
    *error = request.line.misuse;
    return std::nullopt;
  }
  if (request.Menu()) return request;

  bool seen[std::size(kOptions)] = {};
  for (const lpt::GivenOption& given : request.line.options) {
    const OptionIndex which = Which(given);
    if (seen[which]) {
      *error = "--" + std::string(given.option->name) + " given twice";
      return std::nullopt;
    }
    seen[which] = true;
    switch (which) {
      case kMonitor:
        request.monitor = true;
        break;
      case kRead:
        request.read = true;
        break;
      case kJson:
        request.format = ReadFormat::kJson;
        break;
      case kPrometheus:
        request.format = ReadFormat::kPrometheus;
        break;
      case kScale:
        if (given.value == "C") {
          request.scale = kCelsius;
        } else if (given.value == "F") {
          request.scale = kFahrenheit;
        } else {
          *error = given.text + ": not C or F";
          return std::nullopt;
        }
        break;
      case kSetTh:
      case kSetTl: {
        const std::optional<float> value = Temperature(given.value);
        if (!value) {
          *error = given.text + ": not a number";
          return std::nullopt;
        }
        (which == kSetTh ? request.set_th : request.set_tl) = SetpointOption{given.text, *value};
        break;
      }
    }
  }

  const bool sets = request.set_th || request.set_tl;
  if (seen[kJson] && seen[kPrometheus]) {
    *error = "--json and --prometheus: one format at a time";
  } else if ((seen[kJson] || seen[kPrometheus]) && !request.read) {
    *error = std::string(seen[kJson] ? "--json" : "--prometheus") + " needs --read";
  } else if (request.monitor && (request.read || sets)) {
    *error =
        std::string("--monitor runs until stopped: not with ") + (request.read     ? "--read"
                                                                  : request.set_th ? "--set-th"
                                                                                   : "--set-tl");
  } else if (!request.monitor && !request.read && !sets) {
    *error = "--scale needs --monitor, --read, --set-th or --set-tl";
  } else {
    return request;
  }
  return std::nullopt;
}
