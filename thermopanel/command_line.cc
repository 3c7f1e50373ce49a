// SPDX-License-Identifier: MIT
#include "thermopanel/command_line.h"

#include "console/number_scanner.h"

namespace {

// Turns the command line into a ThermopanelRequest, or into a one-line reason why it cannot. One
// table of long options drives the splitting of the arguments and is also what ThermopanelOptions
// hands out. Rejected, misused and menu command lines leave early; otherwise each given option
// fills a field of the request, and the combinations are judged once all of them are known.
enum OptionId { kMonitor, kRead, kJson, kPrometheus, kSetTh, kSetTl, kScale, kCheckSettings };

constexpr entry::LongOption kOptions[] = {
    {kMonitor, "monitor", nullptr,
     "keep the LCD up to date without a console, one line on standard output at each change, "
     "until SIGTERM, SIGINT or SIGHUP; then the LCD as key 0 leaves it"},
    {kRead, "read", nullptr, "print the temperature once, as a bare number"},
    {kJson, "json", nullptr, "with --read: the reading as one JSON object"},
    {kPrometheus, "prometheus", nullptr, "with --read: the reading in the Prometheus text format"},
    {kSetTh, "set-th", "T", "write TH (-55.0 to 125.0 C) as the menu does"},
    {kSetTl, "set-tl", "T", "write TL (-55.0 to 125.0 C) as the menu does"},
    {kScale, "scale", "C|F", "the unit of the LCD, the lines, the reading and T (default C)"},
    {kCheckSettings, "check-settings", nullptr,
     "with a mode: check its command line and the port's settings (LPT_*) as a start would, "
     "open nothing and end: status 0, or the status the start would end with"},
};

}  // namespace

// The span views a table with static storage, so it stays valid for the whole run.
std::span<const entry::LongOption> ThermopanelOptions() {
  return kOptions;
}

// *error is written exactly when nullopt is returned, and without a null check.
std::optional<ThermopanelRequest> ReadThermopanelOptions(int argc, char** argv,
                                                         std::string* error) {
  ThermopanelRequest request;
  request.line = entry::SplitLongOptions(argc, argv, kOptions);
  // *error stays untouched here, so the caller has to look at line.rejected before it uses the
  // request.
  if (request.line.rejected) return request;
  if (!request.line.misuse.empty()) {
    *error = request.line.misuse;
    return std::nullopt;
  }
  if (request.Menu()) return request;

  for (const entry::GivenOption& given : request.line.options) {
    switch (given.id()) {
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
        // The range cannot be judged yet, because --scale may come later on the line: in
        // "--set-th=86 --scale=F" the 86 means 30.0 C.
        if (!value) {
          *error = given.text + ": not a number";
          return std::nullopt;
        }
        (given.id() == kSetTh ? request.set_th : request.set_tl) =
            SetpointOption{given.text, *value};
        break;
      }
      case kCheckSettings:
        request.check_settings = true;
        break;
    }
  }

  // Tests whether the options were given, not their values, so --set-th=0 counts.
  const bool sets = request.set_th || request.set_tl;
  // request.format keeps just the last format given, so a clash shows only in the split line. The
  // names looked up must match those in kOptions.
  const bool json = request.line.Find("json") != nullptr;
  const bool prometheus = request.line.Find("prometheus") != nullptr;
  // The first rule that matches gives the message: --monitor with --json is told that --json needs
  // --read. By the last rule only --scale and --check-settings can be left to name.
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
