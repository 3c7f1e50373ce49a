// SPDX-License-Identifier: MIT
// marquee's options beside the port argument, for scripts and services:
//
//   --text=TEXT           show TEXT (its first 40 characters, as the menu's
//                         entry keeps) and end, leaving it on the LCD
//   --scroll=left|right   then scroll it until SIGTERM, SIGINT or SIGHUP
//   --rate=MS             the pause after each step, 10 to 1000 ms as at the
//                         menu's rate prompt (default 200)
//
// A command line without any of them runs the menu, exactly as before.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "entry/long_options.h"
#include "marquee/rate_entry.h"

struct MarqueeRequest {
  entry::SplitCommandLine line;        // the port argument, or the menu's whole command line
  std::string text;                    // at most 40 characters
  std::uint8_t shift_instruction = 0;  // 0: no scrolling
  std::int16_t rate = kDefaultScrollRate;
  // --check-settings: the command line and the port's settings checked as a
  // start would read them, and nothing run (port/settings_check.h).
  bool check_settings = false;

  bool Menu() const { return !line.names_options; }
};

// The options, each with its help: the rows the command line is read by,
// which --help lists.
std::span<const entry::LongOption> MarqueeOptions();

// Reads the options. An argument that is neither an option nor the port
// gives a request whose line is `rejected`: the caller's "Parameter error"
// (status 1), as PortSelect answers. A documented option with a bad value or in a combination that
// means nothing gives nullopt with the one-line reason in *error, which names the option
// ("--scroll=up: not left or right").
std::optional<MarqueeRequest> ReadMarqueeOptions(int argc, char** argv, std::string* error);
