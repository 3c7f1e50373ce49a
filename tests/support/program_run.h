// SPDX-License-Identifier: MIT
// One of the programs (thermopanel, marquee) run in the test process: the
// virtual clock, a simulated board built by the test and handed to the sim
// backend, a scripted person at the keyboard, standard output captured, and
// the board left to look at after the program's Main has returned.
//
// The keyboard can also run actions at virtual times (change what the sensor
// senses, look at the LCD). An action runs at the program's first look at
// the keyboard at or after its time: between two pieces of the program's
// work, never inside a DS1620 transaction or an LCD write.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/key_stream.h"
#include "sim/board.h"
#include "simport/board_from_settings.h"
#include "tests/support/scripted_keys.h"

namespace testsupport {

constexpr std::uint64_t Ms(std::uint64_t ms) {
  return ms * 1000u;
}
constexpr std::uint64_t Sec(std::uint64_t s) {
  return s * 1000000u;
}

// The keyboard of one run: scripted keys, timed actions, a look before every
// read, and a log of when the program looked without waiting.
class ProgramKeyboard : public console::KeyStream {
 public:
  ScriptedKeys keys;

  // Runs `action` once, at the first read at or after virtual time t_us.
  void At(std::uint64_t t_us, std::function<void()> action);
  // Runs `look` before every read.
  void BeforeEachRead(std::function<void()> look) { look_ = std::move(look); }

  long Read(unsigned char* buf, std::size_t n, int wait_ms) override;
  void SetLineMode(bool on) override { keys.SetLineMode(on); }

  // Virtual times of the reads that did not wait (kbhit), one per moment.
  const std::vector<std::uint64_t>& polls() const { return polls_; }

 private:
  void RunDue();
  struct Action {
    std::uint64_t t_us;
    std::function<void()> run;
  };
  std::vector<Action> actions_;  // in the order given; run once each
  std::function<void()> look_;
  std::vector<std::uint64_t> polls_;
};

using ProgramMain = int (*)(int argc, char** argv);

class ProgramRun {
 public:
  // Starts the virtual clock at 0. The board's settings: no panel, the
  // DS1620's EEPROM in memory, the rest as BoardConfig has them.
  ProgramRun();
  // Takes the backend away from the board, then lets the last run's keyboard
  // (and the actions it holds) go.
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // The board's settings, until the board is made.
  simport::SimSettings config;

  // Builds the board from `config` and puts it behind the port. Run makes it
  // on first use; later runs use the same board (the program started again
  // on a board that stayed powered).
  void MakeBoard();
  bool has_board() const { return board_ != nullptr; }
  // The board; fails the test and aborts when there is none yet.
  sim::Board& board();

  // The keyboard of the next run.
  ProgramKeyboard& keyboard() { return *next_keyboard_; }

  // Runs main(1, {name}) to its end with the keyboard built so far; a new
  // keyboard is ready for the next run. Returns main's exit status.
  int Run(ProgramMain main, const char* name);
  // Everything the last run wrote to standard output.
  const std::string& out() const { return out_; }
  // The last run's keyboard polls (ProgramKeyboard::polls).
  const std::vector<std::uint64_t>& polls() const { return polls_; }

 private:
  std::unique_ptr<sim::Board> board_;
  std::unique_ptr<ProgramKeyboard> next_keyboard_;
  std::string out_;
  std::vector<std::uint64_t> polls_;
};

// How often `needle` occurs in `hay`, occurrences not overlapping.
int Count(const std::string& hay, const std::string& needle);

}  // namespace testsupport
