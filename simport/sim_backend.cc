// SPDX-License-Identifier: MIT
// The simulated add-on (sim/) behind the port-access interface: every
// register access goes to the board with the time of the clock in use, and
// the board's observability (snapshot at the end, waveform, panel) is wired
// to the program's end, to its idle waits and to the clearing of the screen
// here.
#include "simport/sim_backend.h"

#include <cstdio>

#include "files/output_file.h"
#include "files/replace_file.h"
#include "host/clock.h"
#include "host/exit_hooks.h"
#include "host/idle_wait.h"
#include "host/privilege.h"
#include "host/program_name.h"
#include "host/screen_events.h"
#include "sim/snapshot_json.h"
#include "simport/board_from_settings.h"
#include "simport/sim_panel.h"
#include "simport/sim_row.h"

namespace simport {
namespace {

void PrintMessages(sim::Board& board) {
  for (const std::string& m : board.TakeMessages()) {
    std::fprintf(stderr, "%s: %s\n", host::ProgramName(), m.c_str());
  }
}

void NoSnapshot(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "%s: LPTSIM_DUMP=%s: %s; no snapshot\n", host::ProgramName(), path.c_str(),
               why.c_str());
}

// The snapshot to LPTSIM_DUMP, built and written in normal context (the exit
// hooks never run inside a signal handler), whole or not at all.
void WriteSnapshot(sim::Board& board, const std::string& path) {
  const std::string why = files::ReplaceFile(path, sim::TakeSnapshot(board, host::NowMicros()));
  if (!why.empty()) NoSnapshot(path, why);
}

// LPTSIM_DUMP must name a regular file or a new one: anything else is
// refused at start-up rather than found at the end. "" when none is wanted.
std::string DumpWanted(const std::string& path) {
  if (path.empty()) return "";
  const std::string why = files::CheckReplaceable(path);
  if (why.empty()) return path;
  NoSnapshot(path, why);
  return "";
}

class SimBackend : public lpt::PortBackend {
 public:
  // `owned`: the board when the backend made it itself, else nullptr.
  SimBackend(sim::Board& board, std::unique_ptr<sim::Board> owned, const SimSettings& settings)
      : owned_(std::move(owned)), board_(board), dump_(DumpWanted(settings.dump_path)) {
    host::AtProgramEnd(AtEnd, this);
    PrintMessages(board_);
    panel_ = SimPanel::Make(settings.view);
    if (panel_) host::OnScreenCleared(OnScreenCleared, this);
  }
  ~SimBackend() override {
    host::CancelScreenCleared(OnScreenCleared, this);
    host::CancelAtProgramEnd(AtEnd, this);
    // A backend of the program's own goes only at its end, and may go before
    // the exit hooks run (static objects are destroyed in either order).
    if (owned_ && !ended_) AtEnd(this);
  }

  std::uint16_t Open(int n) override { return board_.Open(n); }

  // The panel is brought up to date at the next wait (BeforeWait), so
  // that drawing it does not lengthen the driver's timings.
  std::uint8_t Read(int reg) override {
    const std::uint8_t value = board_.ReadRegister(reg, host::NowMicros());
    panel_due_ = true;
    return value;
  }

  void Write(int reg, std::uint8_t value) override {
    board_.WriteRegister(reg, value, host::NowMicros());
    PrintMessages(board_);
    panel_due_ = true;
  }

  // The program is about to wait: the panel is brought up to date if the
  // accesses since its last drawing may have changed it, and the waveform
  // so far goes out (a failure to write it is told now). A run of short
  // waits, such as the 1 ms ones inside a DS1620 transaction, writes the
  // waveform out once every kShortWaitFlushUs rather than at each of them:
  // a write(2) a millisecond would cost more than the waits' own wake-ups.
  void BeforeWait(int wait_ms) override {
    if (panel_ && panel_due_) {
      panel_due_ = false;
      panel_->Refresh(board_, false);
      // A drawing its terminal did not take is tried again soon, also
      // while the program waits for a key.
      if (panel_->owes_drawing()) {
        panel_due_ = true;
        host::AnnounceAgainWithin(kPanelRetryMs);
      }
    }
    const std::uint64_t now = host::NowMicros();
    const bool long_wait = wait_ms == host::kUntilInput || wait_ms >= kLongWaitMs;
    if (long_wait || now - flushed_us_ >= kShortWaitFlushUs) {
      flushed_us_ = now;
      board_.FlushTrace();
      PrintMessages(board_);
    }
  }

 private:
  // At the program's end, however it ends: the rest of the waveform and the
  // snapshot.
  static void AtEnd(void* self) {
    SimBackend& backend = *static_cast<SimBackend*>(self);
    backend.ended_ = true;
    backend.board_.EndTrace(host::NowMicros());
    if (!backend.dump_.empty()) WriteSnapshot(backend.board_, backend.dump_);
    PrintMessages(backend.board_);
  }

  // How soon a drawing the panel's terminal did not take is tried again.
  static constexpr int kPanelRetryMs = 50;
  // A wait at least this long, or one for input, writes the waveform out.
  static constexpr int kLongWaitMs = 50;
  static constexpr std::uint64_t kShortWaitFlushUs = 250000;

  // clrscr wiped the panel with the rest of the screen.
  static void OnScreenCleared(void* self) {
    SimBackend& backend = *static_cast<SimBackend*>(self);
    backend.panel_due_ = false;
    backend.panel_->Refresh(backend.board_, true);
  }

  std::unique_ptr<sim::Board> owned_;  // before board_, which may refer to it
  sim::Board& board_;
  std::unique_ptr<SimPanel> panel_;
  std::string dump_;              // the file the snapshot goes to (LPTSIM_DUMP), or ""
  bool ended_ = false;            // the end-of-run work is done
  bool panel_due_ = false;        // registers accessed since the panel was last brought up to date
  std::uint64_t flushed_us_ = 0;  // when an idle wait last wrote the waveform out
};

std::unique_ptr<lpt::PortBackend> MakeSimBackendFromEnvironment() {
  std::vector<std::string> problems;
  const SimSettings settings = SimSettings::FromEnvironment(&problems, host::RaisedPrivileges());
  for (const std::string& p : problems)
    std::fprintf(stderr, "%s: %s\n", host::ProgramName(), p.c_str());
  auto board = std::make_unique<sim::Board>(MakeBoard(settings));
  sim::Board& ref = *board;
  return std::make_unique<SimBackend>(ref, std::move(board), settings);
}

}  // namespace

std::unique_ptr<lpt::PortBackend> MakeSimBackend(sim::Board& board, const SimSettings& settings) {
  return std::make_unique<SimBackend>(board, nullptr, settings);
}

std::unique_ptr<lpt::PortBackend> MakeSimBackend(sim::Board& board) {
  SimSettings quiet;
  quiet.view = "none";
  return MakeSimBackend(board, quiet);
}

const lpt::BackendEntry& SimBackendRow() {
  static const lpt::BackendEntry row{"sim", "the simulated add-on, drawn beside the menu",
                                     MakeSimBackendFromEnvironment, nullptr, SimSettingList()};
  return row;
}

}  // namespace simport
