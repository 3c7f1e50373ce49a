// TEMPORARY until the console layer lands.
#include <unistd.h>
#include <cstdio>
#include "host/console.h"
#include "host/key_stream.h"
// A minimal console straight on standard input and output, in which kbhit always reports a key and
// cgets always returns an empty entry.
void clrscr() { std::fputs("\x1b[H\x1b[2J", stdout); }
int kbhit() { return 1; }
// Through unsigned char, byte 0xE9 comes back as 233, not a negative number.
int getch() { unsigned char c; return read(0, &c, 1) == 1 ? c : '0'; }
int putch(int c) { std::putchar(c); return c; }
char* cgets(char* buf) { buf[1] = 0; buf[2] = 0; return buf + 2; }
int ScanFloat(float* f) { return std::scanf("%f", f) == 1 ? 1 : 0; }
namespace host {
void DiscardPendingLine() {}
void WaitForKey() {}
void SetScreenClearedListener(ScreenClearedListener) {}
}  // namespace host
