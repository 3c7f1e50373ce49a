// SPDX-License-Identifier: MIT
// thermopanel's options beside the port argument: the modes that run without
// the menu, for services and scripts.
//
//   --monitor             keep the LCD up to date, a line on standard output
//                         at each change, until SIGTERM, SIGINT or SIGHUP
//   --read                print one reading (a bare number, or with
//     [--json | --prometheus]  one JSON object or the Prometheus text format)
//   --set-th=T --set-tl=T write the trip points (may come with --read)
//   --scale=C|F           the unit of the LCD, the lines, the reading and T
//   --check-settings      with a mode: check its command line and the port's
//                         settings as a start would, and run nothing
//
// A command line without any of them runs the menu, exactly as before.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "entry/long_options.h"
#include "thermopanel/lcd_screen.h"

enum class ReadFormat { kNumber, kJson, kPrometheus };

// A trip point to write, as typed.
struct SetpointOption {
  std::string text;  // the option as typed, for messages: "--set-th=130"
  float value;       // in the unit of the scale
};

struct ThermopanelRequest {
  entry::SplitCommandLine line;  // the port argument, or the menu's whole command line
  bool monitor = false;
  bool read = false;
  ReadFormat format = ReadFormat::kNumber;
  DisplayScale scale = kCelsius;
  std::optional<SetpointOption> set_th, set_tl;
  bool check_settings = false;

  bool Menu() const { return !line.names_options; }
};

// The options, each with its help: the rows the command line is read by,
// which --help lists.
std::span<const entry::LongOption> ThermopanelOptions();

// Reads the options. An argument that is neither an option nor the port
// gives a request whose line is `rejected`: the caller's "Parameter error"
// (status 1), as PortSelect answers. A documented option with a bad value or in a combination that
// means nothing gives nullopt with the one-line reason in *error, which names the option
// ("--scale=K: not C or F").
std::optional<ThermopanelRequest> ReadThermopanelOptions(int argc, char** argv, std::string* error);
