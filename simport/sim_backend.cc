// The simulated add-on (sim/) behind the port-access interface: every
// register access goes to the board with the time of the clock in use, and
// the board's observability (snapshot at the end, waveform, panel) is wired
// to the program's end and the console here.
#include "simport/sim_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "host/exit_hooks.h"
#include "host/program_name.h"
#include "host/screen_events.h"
#include "simport/sim_panel.h"

namespace simport {
namespace {

sim::Board* g_active = nullptr;
SimPanel* g_panel = nullptr;  // the active board's panel, if any

// clrscr wiped the panel with the rest of the screen.
void OnScreenCleared(void*) {
  if (g_active != nullptr && g_panel != nullptr) g_panel->Refresh(*g_active, true);
}

void PrintMessages(sim::Board& board) {
  for (const std::string& m : board.TakeMessages()) {
    std::fprintf(stderr, "%s: %s\n", host::ProgramName(), m.c_str());
  }
}

// At the program's end, however it ends: the snapshot and the rest of the
// waveform. Plain write(2), as this may run inside a signal handler.
void AtEnd() {
  sim::Board* board = g_active;
  if (board == nullptr) return;
  board->FlushTrace();
  const std::string& path = board->config().dump_path;
  if (path.empty()) return;
  const std::string json = board->SnapshotJson(host::NowMicros());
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
  explicit SimBackend(const sim::BoardConfig& config) : board_(config) {
    g_active = &board_;
    static bool hooked = false;
    if (!hooked) {
      hooked = true;
      host::AtProgramEnd(AtEnd);
    }
    PrintMessages(board_);
    panel_ = SimPanel::Make(config.view);
    g_panel = panel_.get();
    if (panel_) host::OnScreenCleared(OnScreenCleared, nullptr);
  }
  ~SimBackend() override {
    if (g_active == &board_) {
      g_active = nullptr;
      g_panel = nullptr;
    }
  }

  std::uint16_t Open(int n) override { return board_.Open(n); }

  std::uint8_t Read(int reg) override {
    const std::uint8_t value = board_.ReadRegister(reg, host::NowMicros());
    if (panel_) panel_->Refresh(board_, false);
    return value;
  }

  void Write(int reg, std::uint8_t value) override {
    board_.WriteRegister(reg, value, host::NowMicros());
    PrintMessages(board_);
    if (panel_) panel_->Refresh(board_, false);
  }

  sim::Board& board() { return board_; }

 private:
  sim::Board board_;
  std::unique_ptr<SimPanel> panel_;
};

}  // namespace

std::unique_ptr<lpt::PortBackend> MakeSimBackend(const sim::BoardConfig& config) {
  return std::make_unique<SimBackend>(config);
}

namespace {
std::unique_ptr<lpt::PortBackend> MakeSimBackendFromEnvironment() {
  std::vector<std::string> problems;
  const sim::BoardConfig config = sim::BoardConfig::FromEnvironment(&problems);
  for (const std::string& p : problems)
    std::fprintf(stderr, "%s: %s\n", host::ProgramName(), p.c_str());
  return MakeSimBackend(config);
}
}  // namespace

void RegisterSimBackend() {
  lpt::RegisterBackend("sim", MakeSimBackendFromEnvironment);
}

sim::Board* ActiveSimBoard() {
  return g_active;
}

}  // namespace simport
