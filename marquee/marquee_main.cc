// SPDX-License-Identifier: MIT
// marquee: one line of text on the LCD, scrolled by the module's own display
// shift while the menu waits for a key.
//
// The text is written once into line 1 of the display memory (40 positions);
// each scroll step is one shift instruction, which moves the visible window
// by one position, so 40 steps in one direction bring it home again. Only
// LCDClear undoes the shift: stop, new text and quit begin with it, while a
// change of direction goes on from wherever the window stands.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "console/console.h"
#include "host/clock.h"
#include "host/program_name.h"
#include "lcd/lcd.h"
#include "marquee/command_line.h"
#include "marquee/marquee.h"
#include "marquee/rate_entry.h"
#include "marquee/text_entry.h"
#include "marquee/text_mode.h"
#include "marquee/texts.h"
#include "port/lpt.h"
#include "port/settings_check.h"

namespace {

// Writes the text from the first position of an unshifted, blank display.
void ShowText(const char* text) {
  LCDClear();
  LCDString(text);
}

}  // namespace

int MarqueeMain(int argc, char** argv) {
  std::string error;
  const std::optional<MarqueeRequest> request = ReadMarqueeOptions(argc, argv, &error);
  if (!request) {
    std::fprintf(stderr, "%s: %s\n", host::ProgramName(), error.c_str());
    return entry::kBadOptionStatus;
  }
  if (request->line.rejected) ParameterError();
  if (!request->Menu()) {
    // A text for a service: no menu on standard output, refusals on
    // standard error with the rest of its messages.
    PortRefusalsToStandardError();
    if (request->check_settings) {
      return lpt::CheckStartSettings(request->line.port_argument, argv[0]);
    }
    return RunText(*request, argv[0]);
  }
  PortSelect(argc, argv);

  char text[kMaxTextLength + 1];
  bool scrolling = false;
  std::uint8_t shift_instruction = 0;  // never sent while scrolling is off
  std::int16_t rate = kDefaultScrollRate;

  LCDInit();
  std::strcpy(text, kStartText);
  LCDString(text);

  for (;;) {
    clrscr();
    std::printf("%s", kMenuText);
    std::fflush(stdout);

    // One step is the key test, the shift (4 ms of fixed waits in LCDCmd) and
    // the pause, so shifts come rate + 4 ms apart and a key is noticed within
    // one step. With nothing to do the loop sleeps in the kernel instead.
    while (!kbhit()) {
      if (scrolling) {
        LCDCmd(shift_instruction);
        delay(static_cast<std::uint16_t>(rate));
      } else {
        console::WaitForKey();
      }
    }
    // A two-code key is two keys: its leading zero falls through to the
    // redraw, and its second code acts as whatever menu key it equals.
    const char key = static_cast<char>(getch());

    switch (key) {
      case '1':
        if (EnterDisplayText(text)) ShowText(text);
        break;
      case '2':
        shift_instruction = kLcdShiftDisplayLeft;
        scrolling = true;
        break;
      case '3':
        shift_instruction = kLcdShiftDisplayRight;
        scrolling = true;
        break;
      case '4':
        ShowText(text);
        scrolling = false;
        break;
      case '5':
        rate = EnterScrollRate(rate);
        break;
      case '0':
        LCDClear();
        return 0;
      default:
        break;
    }
  }
}

const entry::Program kMarquee = {
    .name = "marquee",
    .summary =
        "Shows a line of text on the LCD and scrolls it left or right at a rate\n"
        "chosen from a text menu.",
    .main = MarqueeMain,
    .forms = "       marquee [/N] --text=TEXT [--scroll=left|right [--rate=MS]]\n",
    .options = MarqueeOptions(),
    .exit_status =
        "Exit status: 0 done, 1 port not available or \"Parameter error\", 2 an "
        "option with a bad value."};
