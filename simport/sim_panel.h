// SPDX-License-Identifier: MIT
// The simulated add-on's panel on a terminal (LPTSIM_VIEW): drawn beside the
// console's text on standard output ("auto", when it is a terminal) or full
// screen on a terminal device of its own (a path). Sends, per redraw, one
// write(2) of: ESC 7 (save cursor), ESC [ r ; c H (position) and text for
// each line, ESC 8 (restore cursor); on a terminal of its own, ESC [ H ESC [
// 2 J once when it starts.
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
  SimPanel(int fd, bool own_terminal);
  bool ReadSize();
  // Writes what is pending; true once nothing is.
  bool Send();
  // Writes a drawing; false when the terminal did not take all of it (the
  // bytes that end what went out are then pending).
  bool Draw(const std::string& drawing);

  int fd_;
  bool own_terminal_;
  int rows_ = 24;
  int cols_ = 80;
  bool sized_ = false;
  std::uint64_t size_checked_ns_ = 0;  // real monotonic clock
  bool drawn_ = false;                 // last_inputs_ and last_ are those of a drawing
  sim::PanelInputs last_inputs_;
  std::string last_;     // the bytes of the last drawing
  std::string pending_;  // bytes still owed to the terminal, sent before any drawing
  bool told_too_small_ = false;
  bool owed_ = false;
};

}  // namespace simport
