// SPDX-License-Identifier: MIT
// Runs marquee in the test process (tests/support/program_run.h): the
// simulated add-on on the virtual clock, a scripted person at the keyboard,
// standard output captured, and the LCD sampled every time the program looks
// at the keyboard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/violation.h"
#include "tests/support/fixed_waits.h"
#include "tests/support/program_run.h"
#include "tests/support/scripted_keys.h"

namespace marqueetest {

using testsupport::Count;
using testsupport::Ms;

// The LCD as the program left it when it next read the keyboard.
struct Sample {
  std::uint64_t t_us;
  int shift;
  std::uint64_t instructions;
  std::uint64_t characters;
  int address;
  std::string line1;  // display memory of line 1, 40 codes
  std::string line2;
  std::string visible1;  // the window of line 1
};

struct Outcome {
  int status = -1;
  std::string out;               // everything written to standard output
  std::vector<Sample> samples;   // one per change of time or of the LCD
  sim::ViolationLog violations;  // the board's log at the end
  Sample end;                    // the LCD after the program returned
};

// Runs MarqueeMain with no arguments against `keys`. The end of the script is
// the end of input, which quits the program.
Outcome RunMarquee(testsupport::ScriptedKeys keys);

// Start-up ends after PortSelect, LCDInit and the 31 characters of the start
// text.
constexpr std::uint64_t kStartupUs =
    Ms(testsupport::kPortStartMs + testsupport::kLcdInitMs + 31 * testsupport::kLcdByteMs);

// 40 codes: the text followed by blanks (0x20, what a cleared display holds).
std::string Padded(const std::string& text);

// The last sample taken at or before t (the first one if none is).
const Sample& At(const Outcome& run, std::uint64_t t);

}  // namespace marqueetest
