// SPDX-License-Identifier: MIT
// Runs thermopanel in the test process (tests/support/program_run.h): the
// simulated add-on on the virtual clock, a scripted person at the keyboard,
// standard output captured, actions at virtual times.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board.h"
#include "simport/board_from_settings.h"
#include "tests/support/fixed_waits.h"
#include "tests/support/program_run.h"
#include "tests/support/scripted_keys.h"
#include "thermopanel/thermopanel.h"

namespace thermotest {

using testsupport::Count;
using testsupport::Ms;
using testsupport::Sec;

// Fixed waits from power-up to the first monitoring pass, and of a pass that
// writes nothing (tests/support/fixed_waits.h).
constexpr std::uint64_t kFirstPassUs = Ms(testsupport::kThermostatStartMs);
constexpr std::uint64_t kQuietPassUs = Ms(testsupport::kQuietPassMs);

// The menu as the user sees it after every clear of the screen.
constexpr const char kMenu[] =
    "PC CONTROLLED LCD & THERMOSTAT DEMONSTRATION\n"
    "--------------------------------------------\n"
    "1. Set High Temperature point\n"
    "2. Set Low Temperature point\n"
    "3. Celsius scale\n"
    "4. Fahrenheit scale\n"
    "0. Quit\n"
    "\n"
    "Choice: ";
constexpr const char kRefusal[] = "\nError: Out of Range\a";

// The LCD at one moment.
struct LcdSample {
  std::uint64_t t_us = 0;
  std::string line1, line2;  // the visible codes of the two lines
  std::uint64_t instructions = 0, characters = 0;
};

class ThermopanelTest : public ::testing::Test {
 protected:
  ThermopanelTest();
  // Every run of the test was free of protocol violations.
  void TearDown() override;

  // The board's settings (EEPROM in memory, no panel, 23.5 C unless the test
  // changes them) until the first Run makes it.
  simport::SimSettings& config() { return program_.config; }
  // Runs ThermopanelMain with no arguments to its end on the board (made on
  // the first run) with the keyboard built so far; a new keyboard is ready
  // for the next run. Returns the exit status; out() holds the output.
  int Run() { return program_.Run(ThermopanelMain, "thermopanel"); }

  sim::Board& board() { return program_.board(); }
  testsupport::ProgramKeyboard& keyboard() { return program_.keyboard(); }
  testsupport::ScriptedKeys& keys() { return program_.keyboard().keys; }
  const std::string& out() const { return program_.out(); }
  // Virtual times of the last run's keyboard polls (once between two passes).
  const std::vector<std::uint64_t>& last_polls() const { return program_.polls(); }

  LcdSample Sample();
  // Virtual time us from now (for a second run on the same board).
  static std::uint64_t Later(std::uint64_t us);
  // Records the LCD at virtual time t_us into *sample.
  void SampleAt(std::uint64_t t_us, LcdSample* sample);
  // Sets what the sensor senses at virtual time t_us.
  void SenseAt(std::uint64_t t_us, double celsius);
  // Types TH and TL on the Celsius scale: "1" at t_us, the value 0.5 s later,
  // "2" and the other value at 1 s and 1.5 s.
  void TypeSetpoints(std::uint64_t t_us, const std::string& th, const std::string& tl);

  testsupport::ProgramRun program_;
};

// 16 codes: the text followed by the blanks a cleared display holds.
std::string Line(const std::string& text);

// The text the LCD should show for a half-degree count, from exact tenths.
std::string CelsiusText(int count);
std::string FahrenheitText(int count);

}  // namespace thermotest
