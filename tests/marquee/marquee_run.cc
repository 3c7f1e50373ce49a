// SPDX-License-Identifier: MIT
#include "tests/marquee/marquee_run.h"

#include "host/clock.h"
#include "marquee/marquee.h"
#include "sim/board.h"

namespace marqueetest {
namespace {

// Runs the marquee program against a simulated LCD and records what the display held over time.
// RunMarquee installs Observe as a hook before each keyboard read, and Observe stores what Take
// copies from the board. Tests then look up a moment with At and compare its lines with Padded
// text.
Sample Take(const sim::Board& board) {
  const sim::Hd44780& lcd = board.lcd();
  Sample s;
  s.t_us = host::NowMicros();
  s.shift = lcd.state().shift;
  s.instructions = lcd.state().instructions;
  s.characters = lcd.state().characters;
  s.address = lcd.state().address;
  for (int p = 0; p < 40; ++p) {
    s.line1.push_back(static_cast<char>(lcd.ddram(0, p)));
    s.line2.push_back(static_cast<char>(lcd.ddram(1, p)));
  }
  s.visible1 = lcd.VisibleCodes(0);
  return s;
}

// A sample of the LCD, unless neither the time nor the LCD changed since
// the last one.
void Observe(const sim::Board& board, std::vector<Sample>* samples) {
  Sample s = Take(board);
  if (!samples->empty()) {
    const Sample& last = samples->back();
    // The two counters stand in for a comparison of the display contents.
    if (last.t_us == s.t_us && last.instructions == s.instructions &&
        last.characters == s.characters) {
      return;
    }
  }
  samples->push_back(std::move(s));
}

}  // namespace

Outcome RunMarquee(testsupport::ScriptedKeys keys) {
  Outcome run;
  testsupport::ProgramRun program;
  program.MakeBoard();
  const sim::Board& board = program.board();
  program.keyboard().keys = std::move(keys);
  // The hook holds references to the local run and board, so it must not be called once this
  // function has returned.
  program.keyboard().BeforeEachRead([&board, &run] { Observe(board, &run.samples); });
  run.status = program.Run(MarqueeMain, "marquee");
  run.out = program.out();
  run.violations = board.violations();
  run.end = Take(board);
  return run;
}

// Relies on samples being in time order, as the last match wins: with samples at 0, 204 and 408, t
// = 300 gives the one at 204. The result points into run, which must outlive it.
const Sample& At(const Outcome& run, std::uint64_t t) {
  static const Sample kNone{};
  const Sample* found = run.samples.empty() ? &kNone : &run.samples.front();
  for (const Sample& s : run.samples) {
    if (s.t_us <= t) found = &s;
  }
  return *found;
}

// The text may have at most 40 characters, since the subtraction is unsigned.
std::string Padded(const std::string& text) {
  return text + std::string(40 - text.size(), ' ');
}

}  // namespace marqueetest
