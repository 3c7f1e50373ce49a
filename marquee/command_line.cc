// SPDX-License-Identifier: MIT
#include "marquee/command_line.h"

#include "console/number_scanner.h"
#include "lcd/lcd.h"
#include "marquee/text_entry.h"

namespace {

// Turns the command line into a MarqueeRequest: the arguments are split against one option table,
// each value given is converted, and then the combination is checked. The caller gets a request to
// act on, a request whose line is marked rejected, or nullopt with the reason in *error.
enum OptionId { kText, kScroll, kRate, kCheckSettings };

constexpr entry::LongOption kOptions[] = {
    {kText, "text", "TEXT", "show TEXT (its first 40 characters) and end, leaving it"},
    {kScroll, "scroll", "left|right",
     "then scroll it until SIGTERM, SIGINT or SIGHUP, and clear the LCD as key 0 does"},
    {kRate, "rate", "MS", "the pause after each step, 10 to 1000 ms (default 200)"},
    {kCheckSettings, "check-settings", nullptr,
     "with --text: check the command line and the port's settings (LPT_*) as a start would, "
     "open nothing and end: status 0, or the status the start would end with"},
};

// A rate as the menu's rate prompt takes it: one number from 10 to 1000,
// truncated toward zero. The prompt's 0 ("keep the rate") has no meaning
// here.
std::optional<std::int16_t> Rate(std::string_view text) {
  const std::optional<float> n = console::WholeNumber(text);
  if (!n || *n == 0.0f || !RateEntryEnds(*n)) return std::nullopt;
  // The range test has to come before this cast, because converting a float outside the range of
  // int16_t is undefined; 250.7 becomes 250.
  return static_cast<std::int16_t>(*n);
}

}  // namespace

// The span points at a constant table with static storage, so it stays valid for the whole run.
std::span<const entry::LongOption> MarqueeOptions() {
  return kOptions;
}

std::optional<MarqueeRequest> ReadMarqueeOptions(int argc, char** argv, std::string* error) {
  MarqueeRequest request;
  request.line = entry::SplitLongOptions(argc, argv, kOptions);
  // Returned as a request with *error untouched, so the caller has to look at line.rejected before
  // using the rest.
  if (request.line.rejected) return request;
  if (!request.line.misuse.empty()) {
    *error = request.line.misuse;
    return std::nullopt;
  }
  // This has to come before the final checks: with no options at all they would end in
  // "--check-settings needs --text".
  if (request.Menu()) return request;

  for (const entry::GivenOption& given : request.line.options) {
    switch (given.id()) {
      case kText:
        // Characters past the 40th are dropped, as the menu's entry ignores them.
        request.text = std::string(given.value.substr(0, kMaxTextLength));
        break;
      case kScroll:
        if (given.value == "left") {
          request.shift_instruction = kLcdShiftDisplayLeft;
        } else if (given.value == "right") {
          request.shift_instruction = kLcdShiftDisplayRight;
        } else {
          *error = given.text + ": not left or right";
          return std::nullopt;
        }
        break;
      case kRate: {
        const std::optional<std::int16_t> rate = Rate(given.value);
        if (!rate) {
          *error = given.text + ": not a rate from 10 to 1000 ms";
          return std::nullopt;
        }
        request.rate = *rate;
        break;
      }
      case kCheckSettings:
        request.check_settings = true;
        break;
    }
  }
  // Combinations are checked after the loop, so the order of options does not matter, and a bad
  // value is reported before a missing option: --scroll up without --text gives "not left or
  // right".
  const bool scroll = request.line.Find("scroll") != nullptr;
  if (request.line.Find("rate") != nullptr && !scroll) {
    *error = "--rate needs --scroll";
  } else if (request.line.Find("text") == nullptr) {
    *error = std::string(scroll                                 ? "--scroll"
                         : request.line.Find("rate") != nullptr ? "--rate"
                                                                : "--check-settings") +
             " needs --text";
  } else {
    return request;
  }
  return std::nullopt;
}
