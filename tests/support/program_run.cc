// SPDX-License-Identifier: MIT
#include "tests/support/program_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "host/clock.h"
#include "port/backend_select.h"
#include "port/contract/port_backend.h"
#include "simport/sim_backend.h"

namespace testsupport {
namespace {

// Standard output into a file for the length of a run.
class CapturedStdout {
 public:
  CapturedStdout() {
    // Text buffered earlier must reach the real standard output before the descriptor is switched.
    std::fflush(stdout);
    file_ = std::tmpfile();
    saved_ = dup(STDOUT_FILENO);
    dup2(fileno(file_), STDOUT_FILENO);
  }
  std::string Finish() {
    // Pushes what the run left in stdio's buffer into the file; after the dup2 it would go to the
    // real output instead.
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    std::string text;
    // file_ shares its offset with the redirected descriptor, so it stands where the last write
    // ended.
    std::rewind(file_);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) text.append(buf, n);
    std::fclose(file_);
    return text;
  }

 private:
  std::FILE* file_;
  int saved_;
};

}  // namespace

void ProgramKeyboard::At(std::uint64_t t_us, std::function<void()> action) {
  actions_.push_back({t_us, std::move(action)});
}

void ProgramKeyboard::RunDue() {
  const std::uint64_t now = host::NowMicros();
  // Goes in the order added, not by time: with 500 added before 200 and the clock at 600, the one
  // for 500 runs first.
  for (Action& a : actions_) {
    if (a.run && a.t_us <= now) {
      auto run = std::move(a.run);
      // Cleared before the call, so an action that itself reads the keyboard does not start again.
      a.run = nullptr;
      run();
    }
  }
}

long ProgramKeyboard::Read(unsigned char* buf, std::size_t n, int wait_ms) {
  if (look_) look_();
  RunDue();
  const std::uint64_t now = host::NowMicros();
  // Repeated looks at one moment are logged once; comparing with the last entry is enough while
  // the clock only moves forward.
  if (wait_ms == 0 && (polls_.empty() || polls_.back() != now)) polls_.push_back(now);
  const long got = keys.Read(buf, n, wait_ms);
  RunDue();  // a wait may have moved the clock past an action's time
  return got;
}

ProgramRun::ProgramRun() : next_keyboard_(std::make_unique<ProgramKeyboard>()) {
  host::UseVirtualClock();
  config.view = "none";
}

ProgramRun::~ProgramRun() {
  // The destructor's body runs before the members are destroyed, so board_ still exists while its
  // backend goes.
  lpt::SetPortBackend(nullptr);
  console::SetKeyStream(std::make_unique<ScriptedKeys>());
}

void ProgramRun::MakeBoard() {
  lpt::SetPortBackend(nullptr);  // the old board may go only after its backend
  board_ = std::make_unique<sim::Board>(simport::MakeBoard(config));
  lpt::SetPortBackend(simport::MakeSimBackend(*board_));
}

sim::Board& ProgramRun::board() {
  if (board_ == nullptr) {
    ADD_FAILURE() << "no simulated board";
    std::abort();
  }
  return *board_;
}

int ProgramRun::Run(ProgramMain main, const char* name) {
  if (board_ == nullptr) MakeBoard();
  // Kept because ownership moves to the console on the next line, while the polls are read after
  // main returns.
  ProgramKeyboard* keyboard = next_keyboard_.get();
  console::SetKeyStream(std::move(next_keyboard_));
  next_keyboard_ = std::make_unique<ProgramKeyboard>();
  std::string program = name;
  char* argv[] = {program.data(), nullptr};
  CapturedStdout capture;
  const int status = main(1, argv);
  out_ = capture.Finish();
  polls_ = keyboard->polls();
  return status;
}

int Count(const std::string& hay, const std::string& needle) {
  int n = 0;
  // Resuming a whole needle further on avoids overlaps: "aa" in "aaa" counts once.
  for (std::size_t at = hay.find(needle); at != std::string::npos;
       at = hay.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

}  // namespace testsupport
