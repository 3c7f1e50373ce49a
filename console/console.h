// SPDX-License-Identifier: MIT
// The text console both programs talk to the user through (docs/console.md
// says how each promise is kept on Linux).
//
// Output goes to standard output through stdio (printf, putch, clrscr share
// one stream, so their order holds); standard output is unbuffered while it is
// a terminal, and whatever is buffered is flushed before every look for a key
// (kbhit included), whatever standard output is connected to.
// Input comes from one byte stream (standard input by default, see
// key_stream.h) shared by two readers that never see each other's input:
//   - keys: kbhit/getch (and cgets, which reads keys), unechoed, unbuffered
//     (the terminal in key mode, terminal_mode.h);
//   - numbers: ScanFloat, which reads whole lines in the terminal's line mode
//     with the system's echo and editing, and keeps what follows a number on
//     its line pending for the next ScanFloat.
// Keys and lines are taken in the order they stand in the stream; no read
// swallows input that belongs to the other reader. A CR that ends a line for
// cgets or ScanFloat takes a LF that follows it at once along (CR LF is one
// Enter).
//
// The end of input (a pipe or file that ends, a terminal hung up, Ctrl-D at
// the start of a number line) is final: from then on, once the keys still
// buffered are taken, kbhit reports a key and getch returns '0', so both
// programs take their normal way out. Nothing spins or hangs on it.
//
// None of these calls fails. Standard output that cannot be written ends
// the program (console_output.h): EPIPE as SIGPIPE would, any other error
// with a message on standard error and status 1. Errors of the terminal's
// settings go unnoticed, as the programs expect.
#pragma once

// Clears the screen and puts the cursor at the top-left corner: writes the
// terminal's "clear" from its terminfo entry ("ESC [ H" "ESC [ 2 J" on an
// xterm), or a line end on a terminal without one (TERM=dumb, unset or
// unknown), then announces it (host/screen_events.h).
void clrscr();

// Non-zero when a key is waiting (or the input has ended). Never waits: one
// poll of the stream with no wait. Consumes nothing a reader can see; a
// sequence that stands for no key is dropped. An ESC alone counts as the
// Escape key once kEscapeWaitMs (key_decoder.h) have passed after it.
int kbhit();

// The next key, 0 to 255, unechoed, waiting for one if none is there (in the
// kernel, no CPU burnt). Enter is 13 (CR). A function, cursor or Alt key
// arrives as two results: 0, then its PC scan code (key_decoder.h lists
// them); the NUL byte arrives as 0, then 0x03. '0' at the end of input.
int getch();

// Writes one character at the cursor. Returns c.
int putch(int c);

// The line editor: buf[0] = limit L; reads keys as getch does until Enter
// (CR or LF), which is neither echoed nor stored. Other keys are echoed with
// putch; Backspace (0x08, 0x7F) and the left arrow erase the last character
// with "\b \b" (nothing on an empty line); other function and cursor keys
// are ignored, both codes; control characters are stored and echoed. At most
// L-1 characters are stored, further ones ignored without a sound. At the
// end of input the line ends with what was typed. Result: buf[1] = count,
// characters from buf[2], then a zero byte. buf must hold L + 2 bytes.
// Returns buf + 2.
char* cgets(char* buf);

// The number reader, with the contract of scanf("%f", f): skips blanks and
// line ends (reading more lines as needed), converts one decimal number to
// the nearest float (too large: an infinity of its sign; too small: 0).
// "inf", "infinity" and "nan" are read as the C library reads them;
// hexadecimal floats are not ("0x10" reads 0 and leaves "x10" pending).
// Exactly the number is consumed; what follows it stays pending (the full
// grammar and its corner cases: number_scanner.h). Returns 1; 0 with *f
// unchanged and the text left pending when the pending text does not begin
// with a number; -1 (EOF) with *f unchanged at the end of input. On a
// terminal, keys typed ahead of the entry (read unechoed in key mode) are
// shown when the reader takes them, and key mode is set again afterwards.
int ScanFloat(float* f);

namespace console {

// Drops what the number reader holds pending of the current line, up to and
// including its line end (a refused entry's "rest of the line"). When nothing
// is pending, does nothing and does not wait.
void DiscardPendingLine();

// Waits in the kernel until kbhit() would report a key (for a loop that has
// no background work to do). Burns no CPU; returns at once when a key is
// already waiting or the input has ended.
void WaitForKey();

}  // namespace console
