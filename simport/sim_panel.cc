#include "simport/sim_panel.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/program_name.h"
#include "port/port_backend.h"
#include "sim/panel_render.h"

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

void SimPanel::Refresh(const sim::Board& board, bool force) {
  winsize ws{};
  int rows = 24, cols = 80;
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  }
  const std::vector<std::string> lines = sim::PanelLines(board);
  const sim::PanelPlace place = sim::PlacePanel(rows, cols, sim::PanelWidth(board.lcd().columns()),
                                                sim::kPanelHeight, own_terminal_);
  if (!place.fits && !told_too_small_) {
    told_too_small_ = true;
    if (!own_terminal_) std::fflush(stdout);
    std::fprintf(stderr,
                 "%s: LPTSIM_VIEW: terminal of %d columns and %d rows too small for the "
                 "simulated LCD; drawn once it is larger\n",
                 host::ProgramName(), cols, rows);
  }
  std::string drawing = sim::PanelDrawing(lines, place);
  if (!force && drawing == last_) return;
  // What the program printed through stdio must be on the screen first.
  if (!own_terminal_) std::fflush(stdout);
  WriteAll(fd_, drawing);
  last_ = std::move(drawing);
}

}  // namespace simport
