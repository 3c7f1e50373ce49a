#include "simport/sim_panel.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "host/program_name.h"
#include "port/port_backend.h"

namespace simport {
namespace {

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a panel that cannot be drawn is not worth stopping for
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::unique_ptr<SimPanel> SimPanel::Make(const std::string& view) {
  if (view == "none") return nullptr;
  if (view == "auto" || view.empty()) {
    if (!isatty(STDOUT_FILENO)) return nullptr;
    return std::unique_ptr<SimPanel>(new SimPanel(STDOUT_FILENO, false));
  }
  const int fd = open(view.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || !isatty(fd)) {
    std::fprintf(stderr, "%s: LPTSIM_VIEW=%s: %s; no panel\n", host::ProgramName(), view.c_str(),
                 fd < 0 ? std::strerror(errno) : "not a terminal");
    if (fd >= 0) close(fd);
    return nullptr;
  }
  WriteAll(fd, "\033[H\033[2J");
  return std::unique_ptr<SimPanel>(new SimPanel(fd, true));
}

SimPanel::SimPanel(int fd, bool own_terminal) : fd_(fd), own_terminal_(own_terminal) {}

SimPanel::~SimPanel() {
  if (own_terminal_) close(fd_);
}

// True when the size differs from the one read before.
bool SimPanel::ReadSize() {
  winsize ws{};
  int rows = 24, cols = 80;
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  }
  size_checked_ns_ = host::MonotonicNanos();
  const bool changed = !sized_ || rows != rows_ || cols != cols_;
  rows_ = rows;
  cols_ = cols;
  sized_ = true;
  return changed;
}

void SimPanel::Refresh(const sim::Board& board, bool force) {
  const bool size_due = !sized_ || host::MonotonicNanos() - size_checked_ns_ >= kSizeCheckNs;
  const bool resized = (force || size_due) && ReadSize();
  const sim::PanelInputs inputs = sim::PanelInputsOf(board);
  if (!force && !resized && drawn_ && inputs == last_inputs_) return;
  const std::vector<std::string> lines = sim::PanelLines(board);
  const sim::PanelPlace place = sim::PlacePanel(
      rows_, cols_, sim::PanelWidth(board.lcd().columns()), sim::kPanelHeight, own_terminal_);
  std::string drawing = sim::PanelDrawing(lines, place);
  last_inputs_ = inputs;
  drawn_ = true;
  if (!force && drawing == last_) return;
  // What the program printed through stdio must be on the screen first.
  if (!own_terminal_) std::fflush(stdout);
  WriteAll(fd_, drawing);
  last_ = std::move(drawing);
}

}  // namespace simport
