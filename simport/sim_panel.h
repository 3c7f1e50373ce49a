// SPDX-License-Identifier: MIT
// The simulated add-on's panel on a terminal (LPTSIM_VIEW): drawn beside the
// console's text on standard output ("auto", when it is a terminal) or full
// screen on a terminal device of its own (a path). The terminal is taken to
// be what TERM names, and its terminfo entry gives the codes: per redraw, one
// write(2) of the entry's save-cursor, its cursor address and the text for
// each line, its restore-cursor (ESC 7, ESC [ r ; c H, ESC 8 on an xterm);
// on a terminal of its own, its "clear" once when it starts. A terminal that
// cannot place the cursor (TERM=dumb, unset or unknown; beside the menu also
// one without save and restore) gets no panel, and one line on standard
// error says so. Under a locale that is not UTF-8 the panel is plain ASCII.
// When the terminal is resized, where a terminal multiplexer that rewraps
// its lines when narrowed (tmux, screen) may have moved the old panel's
// cells anywhere, the screen is cleared before the panel is drawn where it
// now fits: beside the console, with the console's text since its last
// clear written again first (console/terminal_output.h). When that text is
// not known, the old panel is blanked where it was.
//
// Nothing the panel writes ever waits for its terminal: it writes through
// a non-blocking open of its own (of the device, or of standard output's
// terminal, opened again), so a terminal stopped by Ctrl-S or whose reader
// stopped holds neither the program nor its ending. A drawing the terminal
// does not take whole is dropped (with the few bytes that end what went
// out of it: CAN, and the cursor's restore once its save went out) and
// drawn whole once the terminal takes output again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/terminal_caps.h"
#include "sim/board.h"
#include "sim/panel_render.h"

namespace simport {

class SimPanel {
 public:
  // nullptr when the setting asks for no panel (or standard output is not a
  // terminal for "auto"); a device that cannot be opened is reported on
  // standard error.
  static std::unique_ptr<SimPanel> Make(const std::string& view);
  ~SimPanel();

  // Draws the panel if what it shows (or the terminal's size) changed since
  // the last drawing, or always with force (the screen was cleared). The
  // usual call, with nothing changed, only compares the board's panel
  // inputs; the terminal's size is asked for at most every kSizeCheckNs (a
  // resize is drawn that much later). On a terminal too small for it,
  // nothing is drawn, and the first time that happens one line on standard
  // error says so.
  void Refresh(const sim::Board& board, bool force);

  static constexpr std::uint64_t kSizeCheckNs = 20000000;

  // The last drawing was dropped (its terminal took no output): the next
  // Refresh draws whole, whether anything changed or not.
  bool owes_drawing() const { return owed_; }

 private:
  SimPanel(int fd, bool own_terminal, const console::TerminalCaps& caps);
  bool ReadSize();
  // Refresh's drawing, without the line that says the terminal is too small.
  void Update(const sim::Board& board, bool force);
  // Writes what is pending; true once nothing is.
  bool Send();
  // Writes a drawing; false when the terminal did not take all of it (the
  // bytes that end what went out are then pending). The panel's own part
  // begins at `panel_from` (its cursor save), after a repainted screen.
  bool Draw(const std::string& drawing, std::size_t panel_from);

  int fd_;
  bool own_terminal_;
  sim::CursorCodes codes_;
  std::string clear_;  // the terminal's code that homes the cursor and erases the screen
  sim::PanelCharset charset_;
  sim::PanelPlace shown_at_;  // where the panel on the screen is (fits: false, none)
  int shown_width_ = 0;
  int rows_ = 24;
  int cols_ = 80;
  bool sized_ = false;
  std::uint64_t size_checked_ns_ = 0;  // real monotonic clock
  bool drawn_ = false;                 // last_inputs_ and last_ are those of a drawing
  sim::PanelInputs last_inputs_;
  std::string last_;     // the bytes of the last drawing
  std::string pending_;  // bytes still owed to the terminal, sent before any drawing
  bool told_too_small_ = false;
  bool tell_too_small_ = false;  // told_too_small_ just set: the line is still to print
  bool owed_ = false;
  bool repaint_owed_ = false;  // a repaint after a resize did not go out whole
};

}  // namespace simport
