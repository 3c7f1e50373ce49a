// SPDX-License-Identifier: MIT
// Standard output on a terminal, written so that a terminal that takes no
// output (stopped by Ctrl-S, or a pseudo-terminal whose reader stopped)
// never holds the program past an ending signal.
//
// A blocking write to a stopped terminal waits in the kernel; a signal
// breaks the wait, but stdio goes on with the rest of a write the signal
// cut short, and a signal that comes just before the write is not seen at
// all, so the program would wait until the terminal takes output again.
// Instead, while standard output is the terminal it was at start-up, stdio
// writes through a non-blocking open of that terminal of its own (opened
// again, so descriptor 1, shared with the shell, keeps its flags), and waits
// for the terminal to take output in host::PollUnlessEnding, which an ending
// signal ends the program from. Once the program is ending, what the
// terminal does not take at once is dropped. Standard output pointed
// elsewhere later (a test capturing it) is written as before.
//
// It also keeps what it wrote since the screen was last cleared (clrscr), so
// that the whole screen can be painted again after the terminal was
// resized: a terminal multiplexer that rewraps its lines when it is narrowed
// (tmux, screen) moves whatever stood past the new width, and a text known
// from its start is the one way to put the console's text back as it stood.
#pragma once

#include <cstddef>
#include <string>

namespace console {

// Puts standard output on the terminal's own non-blocking open, unbuffered,
// when it is a terminal; leaves it unbuffered on the terminal as it is when
// no second open can be had. Nothing for a pipe or a file.
void UseTerminalOutput();

// The screen was just cleared (clrscr): what is written from now on is the
// screen's whole text.
void TerminalCleared();

// What went to the terminal since the last TerminalCleared: the menu, the
// prompts, cgets' echo (not what the kernel echoes of a line being typed).
// nullptr when it is not known: no clear yet, standard output not the
// terminal's own open (or pointed elsewhere since), or more than
// kKeptScreenText bytes since the clear.
const std::string* TerminalTextSinceClear();

constexpr std::size_t kKeptScreenText = 64 * 1024;

}  // namespace console
