// The text console both programs talk to the user through.
//
// Output goes to standard output through stdio (printf, putch, clrscr share
// one stream, so their order holds); standard output is unbuffered while it is
// a terminal. Input comes from one byte stream (standard input by default, see
// key_stream.h) shared by two readers that never see each other's input:
//   - keys: kbhit/getch (and cgets, which reads keys), unechoed, unbuffered;
//   - numbers: ScanFloat, which reads whole lines in the terminal's line mode
//     with the system's echo and editing, and keeps what follows a number on
//     its line pending for the next ScanFloat.
// At the end of input kbhit reports a key and getch returns '0', so both
// programs take their normal way out.
#pragma once

// Clears the screen and puts the cursor at the top-left corner.
void clrscr();

// Non-zero when a key is waiting. Never waits, consumes nothing.
int kbhit();

// The next key, 0 to 255, unechoed, waiting for one if none is there. A
// function or cursor key arrives as two results: 0, then its PC scan code.
int getch();

// Writes one character at the cursor. Returns c.
int putch(int c);

// The line editor: buf[0] = limit L; reads keys until Enter, echoing with
// putch; Backspace and left arrow erase the last character; at most L-1
// characters stored. Result: buf[1] = count, characters from buf[2], then a
// zero byte. buf must hold L + 2 bytes. Returns buf + 2.
char* cgets(char* buf);

// The number reader, with the contract of scanf("%f", f): skips blanks and
// line ends, converts one decimal number to the nearest float. Returns 1; 0
// with *f unchanged and the text left pending when the pending text does not
// begin with a number. At the end of input nothing is converted, *f is
// unchanged and the result is -1 (EOF), as scanf gives it.
int ScanFloat(float* f);

namespace host {

// Drops what the number reader holds pending of the current line, up to and
// including its line end (a refused entry's "rest of the line"). When nothing
// is pending, does nothing and does not wait.
void DiscardPendingLine();

// Waits in the kernel until kbhit() would report a key (for a loop that has
// no background work to do). Burns no CPU; returns at once when a key is
// already waiting or the input has ended.
void WaitForKey();

// Called after every clrscr(); used by the simulated add-on's panel to redraw
// itself. One listener.
using ScreenClearedListener = void (*)();
void SetScreenClearedListener(ScreenClearedListener listener);

}  // namespace host
