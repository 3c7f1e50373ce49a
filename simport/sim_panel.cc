// SPDX-License-Identifier: MIT
#include "simport/sim_panel.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "host/clock.h"
#include "host/program_name.h"
#include "port/port_backend.h"
#include "sim/panel_render.h"
#include "simport/output_file.h"

namespace simport {
namespace {

// A panel that cannot be drawn is not worth stopping for.
void Draw(int fd, const std::string& bytes) {
  (void)WriteAll(fd, bytes.data(), bytes.size());
}

}  // namespace

std::unique_ptr<SimPanel> SimPanel::Make(const std::string& view) {
  if (view == "none") return nullptr;
  if (view == "auto" || view.empty()) {
    if (!isatty(STDOUT_FILENO)) return nullptr;
    return std::unique_ptr<SimPanel>(new SimPanel(STDOUT_FILENO, false));
  }
  OpenedFile device = OpenTerminalForWriting(view);
  if (device.fd < 0) {
    std::fprintf(stderr, "%s: LPTSIM_VIEW=%s: %s; no panel\n", host::ProgramName(), view.c_str(),
                 device.error.c_str());
    return nullptr;
  }
  const int fd = device.fd;
  Draw(fd, "\033[H\033[2J");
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
  if (!place.fits && !told_too_small_) {
    told_too_small_ = true;
    if (!own_terminal_) std::fflush(stdout);
    std::fprintf(stderr,
                 "%s: LPTSIM_VIEW: terminal of %d columns and %d rows too small for the "
                 "simulated LCD; drawn once it is larger\n",
                 host::ProgramName(), cols_, rows_);
  }
  std::string drawing = sim::PanelDrawing(lines, place);
  last_inputs_ = inputs;
  drawn_ = true;
  if (!force && drawing == last_) return;
  // What the program printed through stdio must be on the screen first.
  if (!own_terminal_) std::fflush(stdout);
  Draw(fd_, drawing);
  last_ = std::move(drawing);
}

}  // namespace simport
