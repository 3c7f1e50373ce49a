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
#pragma once

namespace console {

// Puts standard output on the terminal's own non-blocking open, unbuffered,
// when it is a terminal; leaves it unbuffered on the terminal as it is when
// no second open can be had. Nothing for a pipe or a file.
void UseTerminalOutput();

}  // namespace console
