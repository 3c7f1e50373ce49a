// SPDX-License-Identifier: MIT
// A small program for the console's end-to-end tests: runs the console
// operations named by the letters of its first argument, in order, and
// prints what each one gave, so a test under a pseudo-terminal can type keys
// and watch the results.
//
//   R  handshake: print "READY", then wait for one line read straight from
//      the terminal, before the console touches it (the test takes the
//      terminal's settings meanwhile)
//   g  getch         -> "key=<code>"
//   k  kbhit         -> "kbhit=<0|1>"
//   c  cgets, L = 41 -> "line=<count>:[<text>]"
//   f  ScanFloat     -> "scan=<result> value=<value>"
//   d  console::DiscardPendingLine -> "discarded"
//   w  console::WaitForKey         -> "waited"
//   P  print "Choice: " without a line end, then poll kbhit until a key
//   l  getch until the key "0", as the programs' menus end
//   x  exit(3)
// After the last letter main returns 0.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "host/clock.h"

namespace {

void Handshake() {
  std::printf("READY\n");
  char c = 0;
  while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* script = argc > 1 ? argv[1] : "";
  float value = -1.0f;
  for (const char* s = script; *s != '\0'; ++s) {
    switch (*s) {
      case 'R':
        Handshake();
        break;
      case 'g':
        std::printf("[getch]");
        std::printf("key=%d\n", getch());
        break;
      case 'k':
        std::printf("kbhit=%d\n", kbhit() != 0 ? 1 : 0);
        break;
      case 'c': {
        char buf[43] = {41};
        std::printf("[cgets]");
        const char* text = cgets(buf);
        std::printf("\nline=%d:[%s]\n", buf[1], text);
        break;
      }
      case 'f': {
        std::printf("[scan]");
        const int r = ScanFloat(&value);
        std::printf("scan=%d value=%g\n", r, static_cast<double>(value));
        break;
      }
      case 'd':
        console::DiscardPendingLine();
        std::printf("discarded\n");
        break;
      case 'w':
        console::WaitForKey();
        std::printf("waited\n");
        break;
      case 'P':
        std::printf("Choice: ");
        while (kbhit() == 0) delay(1);
        std::printf("key=%d\n", getch());
        break;
      case 'l':
        std::printf("[menu]");
        while (getch() != '0') {
        }
        std::printf("menu ended\n");
        break;
      case 'x':
        std::exit(3);
      default:
        std::fprintf(stderr, "console_probe: unknown step '%c'\n", *s);
        return 2;
    }
  }
  return 0;
}
