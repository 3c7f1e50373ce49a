// The simulated add-on (sim/) behind the port-access interface: every
// register access goes to the board with the time of the clock in use, and
// the board's observability (snapshot at the end, waveform, panel) is wired
// to the program's end and to the clearing of the screen here.
#include "simport/sim_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "host/exit_hooks.h"
#include "host/idle_work.h"
#include "host/program_name.h"
#include "host/screen_events.h"
#include "simport/sim_panel.h"

namespace simport {
namespace {

void PrintMessages(sim::Board& board) {
  for (const std::string& m : board.TakeMessages()) {
    std::fprintf(stderr, "%s: %s\n", host::ProgramName(), m.c_str());
  }
}

// The snapshot to LPTSIM_DUMP. Plain write(2), as this may run inside a
// signal handler.
void WriteSnapshot(const sim::Board& board) {
  const std::string& path = board.config().dump_path;
  if (path.empty()) return;
  const std::string json = board.SnapshotJson(host::NowMicros());
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    const std::string msg = std::string(host::ProgramName()) + ": LPTSIM_DUMP=" + path + ": " +
                            std::strerror(errno) + "\n";
    (void)!write(STDERR_FILENO, msg.data(), msg.size());
    return;
  }
  std::size_t done = 0;
  while (done < json.size()) {
    const ssize_t n = write(fd, json.data() + done, json.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

class SimBackend : public lpt::PortBackend {
 public:
  // `owned`: the board when the backend made it itself, else nullptr.
  SimBackend(sim::Board& board, std::unique_ptr<sim::Board> owned)
      : owned_(std::move(owned)), board_(board) {
    host::AtProgramEnd(AtEnd, this);
    PrintMessages(board_);
    panel_ = SimPanel::Make(board_.config().view);
    if (panel_) {
      host::OnScreenCleared(OnScreenCleared, this);
      host::OnIdle(DrawPanel, this);
    }
  }
  ~SimBackend() override {
    host::CancelIdle(DrawPanel, this);
    host::CancelScreenCleared(OnScreenCleared, this);
    host::CancelAtProgramEnd(AtEnd, this);
    // A backend of the program's own goes only at its end, and may go before
    // the exit hooks run (static objects are destroyed in either order).
    if (owned_ && !ended_) AtEnd(this);
  }

  std::uint16_t Open(int n) override { return board_.Open(n); }

  // The panel is brought up to date at the next wait (host/idle_work.h), so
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

 private:
  // At the program's end, however it ends: the rest of the waveform and the
  // snapshot.
  static void AtEnd(void* self) {
    SimBackend& backend = *static_cast<SimBackend*>(self);
    backend.ended_ = true;
    backend.board_.FlushTrace();
    WriteSnapshot(backend.board_);
  }

  // clrscr wiped the panel with the rest of the screen.
  static void OnScreenCleared(void* self) {
    SimBackend& backend = *static_cast<SimBackend*>(self);
    backend.panel_due_ = false;
    backend.panel_->Refresh(backend.board_, true);
  }

  // The program is about to wait: the accesses since the last drawing may
  // have changed what the panel shows.
  static void DrawPanel(void* self) {
    SimBackend& backend = *static_cast<SimBackend*>(self);
    if (!backend.panel_due_) return;
    backend.panel_due_ = false;
    backend.panel_->Refresh(backend.board_, false);
  }

  std::unique_ptr<sim::Board> owned_;  // before board_, which may refer to it
  sim::Board& board_;
  std::unique_ptr<SimPanel> panel_;
  bool ended_ = false;      // the end-of-run work is done
  bool panel_due_ = false;  // registers accessed since the panel was last brought up to date
};

std::unique_ptr<lpt::PortBackend> MakeSimBackendFromEnvironment() {
  std::vector<std::string> problems;
  const sim::BoardConfig config = sim::BoardConfig::FromEnvironment(&problems);
  for (const std::string& p : problems)
    std::fprintf(stderr, "%s: %s\n", host::ProgramName(), p.c_str());
  auto board = std::make_unique<sim::Board>(config);
  sim::Board& ref = *board;
  return std::make_unique<SimBackend>(ref, std::move(board));
}

}  // namespace

std::unique_ptr<lpt::PortBackend> MakeSimBackend(sim::Board& board) {
  return std::make_unique<SimBackend>(board, nullptr);
}

void RegisterSimBackend() {
  lpt::RegisterBackend("sim", MakeSimBackendFromEnvironment);
}

}  // namespace simport
