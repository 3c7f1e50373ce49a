// SPDX-License-Identifier: MIT
#include "simport/sim_panel.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/terminal_output.h"
#include "files/terminal.h"
#include "files/write_all.h"
#include "host/clock.h"
#include "host/program_name.h"
#include "port/contract/port_backend.h"
#include "sim/panel_render.h"

namespace simport {
namespace {

// Writes what the terminal takes now, never waiting: the count written.
std::size_t WriteWithoutWaiting(int fd, const std::string& bytes) {
  return files::WriteWithoutWaiting(fd, bytes).count;
}

// A locale whose characters are UTF-8 (LANG, LC_CTYPE, LC_ALL as the C
// library reads them), asked without changing the program's own locale.
bool Utf8Locale() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;  // a locale not installed: C
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
  freelocale(locale);
  return utf8;
}

void SayNoPanel(const std::string& where, const console::TerminalCaps& caps, const char* lacks) {
  const std::string why = caps.description() + (caps.known() ? std::string(" ") + lacks : "");
  std::fprintf(stderr, "%s: %s: no simulated LCD: %s\n", host::ProgramName(), where.c_str(),
               why.c_str());
}

}  // namespace

std::unique_ptr<SimPanel> SimPanel::Make(const std::string& view) {
  if (view == "none") return nullptr;
  const console::TerminalCaps& caps = console::TerminalCaps::FromEnvironment();
  if (view == "auto" || view.empty()) {
    if (!isatty(STDOUT_FILENO)) return nullptr;
    if (!caps.CanDrawBeside()) {
      std::fflush(stdout);
      SayNoPanel("LPTSIM_VIEW", caps, "cannot move the cursor and put it back beside the menu");
      return nullptr;
    }
    // A private, non-blocking open of the terminal on standard output: the
    // panel's writes there must never wait, and O_NONBLOCK on descriptor 1
    // itself would change the description the shell and the console share.
    errno = 0;
    const int fd = files::ReopenTerminalNonBlocking(STDOUT_FILENO);
    if (fd < 0) {
      // Refused by the device's permissions: a terminal of another user's
      // (after su, the terminal stays its owner's), which the program may
      // write on the descriptor it was given but not open anew.
      const int err = errno;
      if (err == EACCES || err == EPERM) {
        std::fprintf(stderr,
                     "%s: LPTSIM_VIEW=auto: standard output's terminal cannot be opened again: "
                     "%s (it is another user's); no panel\n",
                     host::ProgramName(), std::strerror(err));
      } else {
        std::fprintf(stderr,
                     "%s: LPTSIM_VIEW=auto: standard output's terminal cannot be opened "
                     "again without blocking; no panel\n",
                     host::ProgramName());
      }
      return nullptr;
    }
    return std::unique_ptr<SimPanel>(new SimPanel(fd, false, caps));
  }
  files::OpenedFile device = files::OpenTerminalForWriting(view);
  if (device.fd < 0) {
    std::fprintf(stderr, "%s: LPTSIM_VIEW=%s: %s; no panel\n", host::ProgramName(), view.c_str(),
                 device.error.c_str());
    return nullptr;
  }
  // The panel's own open of the device: non-blocking concerns nobody else.
  const int fd = device.fd;
  if (!caps.CanAddress()) {
    close(fd);
    SayNoPanel("LPTSIM_VIEW=" + view, caps, "cannot move the cursor");
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::unique_ptr<SimPanel> panel(new SimPanel(fd, true, caps));
  panel->pending_ = caps.clear();
  panel->Send();
  return panel;
}

bool SimPanel::Send() {
  if (pending_.empty()) return true;
  pending_.erase(0, WriteWithoutWaiting(fd_, pending_));
  return pending_.empty();
}

bool SimPanel::Draw(const std::string& drawing, std::size_t panel_from) {
  const std::size_t wrote = WriteWithoutWaiting(fd_, drawing);
  if (wrote == drawing.size()) return true;
  // Cut short: what went out must not leave the terminal inside a sequence
  // or with its cursor moved. CAN ends a sequence cut short; a drawing
  // begins by saving the cursor and ends by restoring it (the terminal's
  // own codes), so once the save went out, the restore follows. These few
  // bytes go out before anything else of the panel's, as soon as the
  // terminal takes output again.
  pending_ = "\x18";
  if (wrote >= panel_from + codes_.save.size()) pending_ += codes_.restore;
  return false;
}

SimPanel::SimPanel(int fd, bool own_terminal, const console::TerminalCaps& caps)
    : fd_(fd),
      own_terminal_(own_terminal),
      codes_{caps.save_cursor(), caps.restore_cursor(),
             [caps](int row, int col) { return caps.MoveTo(row, col); }},
      clear_(caps.clear()),
      charset_(Utf8Locale() ? sim::PanelCharset::kUtf8 : sim::PanelCharset::kAscii) {}

SimPanel::~SimPanel() {
  close(fd_);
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
  Update(board, force);
  if (!tell_too_small_) return;
  tell_too_small_ = false;
  if (!own_terminal_) std::fflush(stdout);
  std::fprintf(stderr,
               "%s: LPTSIM_VIEW: terminal of %d columns and %d rows too small for the "
               "simulated LCD; drawn once it is larger\n",
               host::ProgramName(), cols_, rows_);
}

void SimPanel::Update(const sim::Board& board, bool force) {
  const bool size_due = !sized_ || host::MonotonicNanos() - size_checked_ns_ >= kSizeCheckNs;
  const bool was_sized = sized_;
  const bool resized = (force || size_due) && ReadSize();
  const sim::PanelInputs inputs = sim::PanelInputsOf(board);
  if (!force && !resized && drawn_ && inputs == last_inputs_) return;
  const std::vector<std::string> lines = sim::PanelLines(board, charset_);
  const int width = sim::PanelWidth(board.lcd().columns());
  const sim::PanelPlace place =
      sim::PlacePanel(rows_, cols_, width, sim::kPanelHeight, own_terminal_);
  // Said once the drawing is out, so that a repainted screen keeps it.
  if (!place.fits && !told_too_small_) told_too_small_ = tell_too_small_ = true;
  // A cleared screen holds no panel; one that moved (or no longer fits)
  // leaves its old cells to blank, and is then drawn whole where it goes.
  if (force) shown_at_ = sim::PanelPlace{};
  // After a resize the terminal may have rewrapped its lines (tmux and
  // screen split every line longer than a narrower width, and scroll what
  // that pushes down), so the old panel's cells are no longer where they
  // were drawn. A terminal of the panel's own is cleared; beside the
  // console, the screen is cleared and the console's text written again,
  // and the panel drawn on that. Without that text (the console has not
  // cleared the screen, or wrote too much since), the old cells are blanked
  // where they were, which is enough for a terminal that cuts its lines
  // (xterm).
  std::string drawing;
  bool repaint = false;
  if (((resized && was_sized) || repaint_owed_) && !clear_.empty()) {
    if (own_terminal_) {
      drawing = clear_;
      repaint = true;
    } else if (const std::string* text = console::TerminalTextSinceClear()) {
      drawing = clear_ + *text;
      repaint = true;
    }
  }
  if (repaint) {
    shown_at_ = sim::PanelPlace{};
    last_.clear();
  }
  const std::size_t panel_from = drawing.size();
  const bool moved = shown_at_.fits && (!place.fits || place.row != shown_at_.row ||
                                        place.col != shown_at_.col || width != shown_width_);
  if (moved) {
    drawing = sim::PanelErasing(shown_at_, shown_width_, sim::kPanelHeight, rows_, cols_, codes_);
    last_.clear();
  }
  std::string panel = sim::PanelDrawing(lines, place, codes_);
  last_inputs_ = inputs;
  drawn_ = true;
  if (!force && !moved && !repaint && panel == last_) return;
  drawing += panel;
  if (drawing.empty()) {
    shown_at_ = place;
    return;
  }
  // What the program printed through stdio must be on the screen first.
  if (!own_terminal_) std::fflush(stdout);
  // A terminal that takes no output now (stopped by Ctrl-S, or its reader
  // stopped) gets no drawing: it is dropped, and drawn whole once the
  // terminal takes output again, so nothing ever waits for it. The old
  // panel, if this one moved, is then blanked on that try.
  if (!Send() || !Draw(drawing, panel_from)) {
    last_.clear();
    drawn_ = false;
    owed_ = true;
    repaint_owed_ = repaint_owed_ || repaint;
    return;
  }
  owed_ = false;
  repaint_owed_ = false;
  shown_at_ = place;
  shown_width_ = width;
  last_ = std::move(panel);
}

}  // namespace simport
