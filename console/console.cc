// SPDX-License-Identifier: MIT
// The console operations on a Linux terminal, a pipe or a file.
//
// Sent to the terminal: by clrscr, only while standard output is a
// terminal (so a pipe or a file gets plain text), the terminfo entry's
// "clear" (on an xterm "ESC [ H ESC [ 2 J": the cursor to the top-left
// corner, the whole screen erased), or a line end where the entry has none
// (TERM=dumb, unset, unknown); "\b \b" (back, blank, back) to erase a
// character in cgets. Decoded from it: the keys listed in key_decoder.h.
#include "console/console.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console/console_input.h"
#include "console/line_editor.h"
#include "console/terminal_caps.h"
#include "console/terminal_output.h"
#include "host/exit_hooks.h"
#include "host/screen_events.h"

namespace {

// While standard output is the terminal nothing is buffered, so a prompt
// without a line end is on the screen while the program polls, and a
// terminal that takes no output cannot hold the program's ending
// (terminal_output.h). Set before main prints anything.
const bool g_stdout_unbuffered = [] {
  console::UseTerminalOutput();
  return true;
}();

// The menus leave the cursor after a prompt, where the program ends too:
// the shell's prompt then starts on a line of its own. Through stdio, so a
// terminal that takes no output does not hold the ending
// (terminal_output.h).
void EndOnANewLine() {
  if (isatty(STDOUT_FILENO) != 1) return;
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

}  // namespace

// Asked at each call (one ioctl per menu drawn), so it follows standard
// output wherever it is pointed. A program that cleared a terminal ends on a
// new line.
void clrscr() {
  static const bool hooked = (host::AtProgramEnd(EndOnANewLine), true);
  (void)hooked;
  if (isatty(STDOUT_FILENO) == 1) {
    const std::string& clear = console::TerminalCaps::FromEnvironment().clear();
    std::fputs(clear.empty() ? "\n" : clear.c_str(), stdout);
    console::TerminalCleared();
  }
  host::AnnounceScreenCleared();
}

int kbhit() {
  return console::TheConsoleInput().keys().KeyWaiting() ? 1 : 0;
}

int getch() {
  const int key = console::TheConsoleInput().keys().NextKey();
  return key < 0 ? '0' : key;
}

int putch(int c) {
  std::putchar(c);
  return c;
}

char* cgets(char* buf) {
  console::KeyReader& keys = console::TheConsoleInput().keys();
  console::LineEditor editor(static_cast<unsigned char>(buf[0]));
  int key = 0;
  while (!editor.done()) {
    key = keys.NextKey();
    if (key < 0) break;  // the input ended: the line ends with what was typed
    switch (editor.Feed(key)) {
      case console::LineEditor::Action::kEcho:
        putch(editor.echo_char());
        break;
      case console::LineEditor::Action::kErase:
        putch('\b');
        putch(' ');
        putch('\b');
        break;
      case console::LineEditor::Action::kNothing:
      case console::LineEditor::Action::kDone:
        break;
    }
  }
  if (key == '\r') keys.DropLineFeedAfterCr();
  const std::string& text = editor.text();
  buf[1] = static_cast<char>(text.size());
  std::memcpy(buf + 2, text.data(), text.size());
  buf[2 + text.size()] = '\0';
  return buf + 2;
}

int ScanFloat(float* f) {
  return console::TheConsoleInput().numbers().ScanFloat(f);
}

namespace console {

void DiscardPendingLine() {
  TheConsoleInput().numbers().DiscardPendingLine();
}

void WaitForKey() {
  TheConsoleInput().keys().WaitForKey();
}

}  // namespace console
