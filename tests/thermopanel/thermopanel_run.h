// Runs thermopanel in the test process: the simulated add-on on the virtual
// clock, a scripted person at the keyboard, standard output captured.
//
// Besides keys, a test can schedule actions (change what the sensor senses,
// look at the LCD) at virtual times. An action runs at the program's first
// look at the keyboard at or after its time, which is between two monitoring
// passes or while an entry waits, never inside a DS1620 transaction.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/board.h"
#include "sim/board_config.h"
#include "tests/support/fixed_waits.h"
#include "tests/support/scripted_keys.h"

namespace thermotest {

constexpr std::uint64_t Ms(std::uint64_t ms) {
  return ms * 1000u;
}
constexpr std::uint64_t Sec(std::uint64_t s) {
  return s * 1000000u;
}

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

// The keyboard: scripted keys, timed actions, and a log of when the program
// looked at the keyboard without waiting (once between two passes).
class Keyboard : public console::KeyStream {
 public:
  testsupport::ScriptedKeys keys;

  // Runs `action` at the first read at or after virtual time t_us.
  void At(std::uint64_t t_us, std::function<void()> action);

  long Read(unsigned char* buf, std::size_t n, int wait_ms) override;
  void SetLineMode(bool on) override { keys.SetLineMode(on); }

  // Virtual times of the reads that did not wait (kbhit between passes).
  const std::vector<std::uint64_t>& polls() const { return polls_; }

 private:
  void RunDue();
  struct Action {
    std::uint64_t t_us;
    std::function<void()> run;
  };
  std::vector<Action> actions_;  // in the order given; run once each
  std::vector<std::uint64_t> polls_;
};

// The LCD at one moment.
struct LcdSample {
  std::uint64_t t_us = 0;
  std::string line1, line2;  // the visible codes of the two lines
  std::uint64_t instructions = 0, characters = 0;
};

class ThermopanelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the board from config (eeprom volatile, no panel, 23.5 C unless
  // the test changed it). Run() makes it on first use.
  void MakeBoard();
  // Runs ThermopanelMain with no arguments to its end on the board made
  // before (or a new one) with the keyboard built so far; a new keyboard is
  // ready for the next run. Returns the exit status; out() holds the output.
  int Run();

  sim::Board& board();
  Keyboard& keyboard() { return *keyboard_; }
  testsupport::ScriptedKeys& keys() { return keyboard_->keys; }
  const std::string& out() const { return out_; }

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

  sim::BoardConfig config_;
  Keyboard* keyboard_ = nullptr;           // owned by the console once the run starts
  std::vector<std::uint64_t> last_polls_;  // of the last run
  bool board_made_ = false;
  std::string out_;
};

// 16 codes: the text followed by the blanks a cleared display holds.
std::string Line(const std::string& text);

// How often `needle` occurs in `hay`.
int Count(const std::string& hay, const std::string& needle);

// The text the LCD should show for a half-degree count, from exact tenths.
std::string CelsiusText(int count);
std::string FahrenheitText(int count);

}  // namespace thermotest
