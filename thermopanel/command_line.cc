// SPDX-License-Identifier: MIT
#include "thermopanel/command_line.h"

#include <iterator>

#include "console/number_scanner.h"

namespace {

enum OptionIndex { kMonitor, kRead, kJson, kPrometheus, kScale, kSetTh, kSetTl, kCheckSettings };

constexpr lpt::LongOption kOptions[] = {
    {"monitor", false}, {"read", false},  {"json", false},  {"prometheus", false},
    {"scale", true},    {"set-th", true}, {"set-tl", true}, {"check-settings", false},
};

OptionIndex Which(const lpt::GivenOption& given) {
  return static_cast<OptionIndex>(given.option - std::begin(kOptions));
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

  for (const lpt::GivenOption& given : request.line.options) {
    switch (Which(given)) {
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
        // A number as the menu's set-point entry reads it; whether it is in
        // range is decided later, as in the menu.
        const std::optional<float> value = console::WholeNumber(given.value);
        if (!value) {
          *error = given.text + ": not a number";
          return std::nullopt;
        }
        (Which(given) == kSetTh ? request.set_th : request.set_tl) =
            SetpointOption{given.text, *value};
        break;
      }
      case kCheckSettings:
        request.check_settings = true;
        break;
    }
  }

  const bool sets = request.set_th || request.set_tl;
  const bool json = request.line.Find("json") != nullptr;
  const bool prometheus = request.line.Find("prometheus") != nullptr;
  if (json && prometheus) {
    *error = "--json and --prometheus: one format at a time";
  } else if ((json || prometheus) && !request.read) {
    *error = std::string(json ? "--json" : "--prometheus") + " needs --read";
  } else if (request.monitor && (request.read || sets)) {
    *error =
        std::string("--monitor runs until stopped: not with ") + (request.read     ? "--read"
                                                                  : request.set_th ? "--set-th"
                                                                                   : "--set-tl");
  } else if (!request.monitor && !request.read && !sets) {
    *error = std::string(request.line.Find("scale") != nullptr ? "--scale" : "--check-settings") +
             " needs --monitor, --read, --set-th or --set-tl";
  } else {
    return request;
  }
  return std::nullopt;
}
