// SPDX-License-Identifier: MIT
// The modes of the terminal on standard input: the settings it had when the
// console first changed it, the key mode and the line mode. Standard input
// is the only terminal the console reads, so there is no fd to pass.
//
// The first change saves the settings (tcgetattr) and registers their
// restoration with host::AtProgramEnd and host::AtFatalSignal, so they come
// back on every way out: return from main, exit(), the ending signals and
// the faults. Job control keeps working
// as well: on Ctrl-Z (SIGTSTP) the saved settings are given back before the
// program stops, and the mode in use is set again when it continues.
//
// All calls do nothing when standard input is not a terminal. Failures of
// tcsetattr are ignored: a terminal that went away needs no mode.
#pragma once

namespace console {

// true when standard input is a terminal (decided once).
bool StdinIsTerminal();

// Keys one at a time, unechoed: no ICANON, ECHO, IEXTEN (so Ctrl-V and
// Ctrl-O are keys), no ICRNL/INLCR/IGNCR (Enter reads as CR, 13, as on the
// PC), no IXON (Ctrl-S and Ctrl-Q are keys), no ISTRIP; VMIN 1, VTIME 0.
// ISIG stays, so Ctrl-C, Ctrl-\ and Ctrl-Z keep their usual meaning, and so
// does output processing (OPOST: "\n" moves to the start of the next line).
void TerminalKeyMode();

// The saved settings with canonical input and echo switched on: the system
// reads a whole line with its own echo and editing.
void TerminalLineMode();

// Gives back the saved settings, if anything was changed. Async-signal-safe.
void TerminalRestore();

}  // namespace console
