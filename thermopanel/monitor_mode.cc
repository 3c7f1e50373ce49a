// SPDX-License-Identifier: MIT
#include "thermopanel/monitor_mode.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "files/line_output.h"
#include "host/ending_signals.h"
#include "host/program_name.h"
#include "thermopanel/lcd_screen_lifecycle.h"
#include "thermopanel/reading.h"
#include "thermopanel/refresh_pass.h"

namespace {

class ChangeLog {
 public:
  explicit ChangeLog(DisplayScale scale) : scale_(scale) {}

  // After a pass: a line when the readings differ from the last line's.
  void After(const LcdScreen& state) {
    const Reading now{state.temperature_count, state.th_count, state.tl_count, 0};
    if (logged_ && last_.temperature == now.temperature && last_.th == now.th &&
        last_.tl == now.tl) {
      return;
    }
    logged_ = true;
    last_ = now;
    Write(MonitorLine(std::time(nullptr), now, scale_));
  }

 private:
  // Straight to the descriptor, whole lines, no stdio buffer in between:
  // each line is out when the pass that made it ends, or dropped when the
  // reader takes nothing now, so that no reader ever holds up a stop.
  void Write(const std::string& line) {
    const files::LineOutput::Outcome outcome = out_.Write(line);
    if (outcome == files::LineOutput::Outcome::kWritten) {
      failing_ = false;
      return;
    }
    if (!failing_) {
      const std::string why = outcome == files::LineOutput::Outcome::kDropped
                                  ? "takes nothing now; lines are dropped until it does"
                                  : std::string(std::strerror(out_.error()));
      // Standard error is written without waiting too.
      (void)errors_.Write(std::string(host::ProgramName()) + ": standard output: " + why +
                          "; the monitoring goes on\n");
    }
    failing_ = true;
  }

  DisplayScale scale_;
  bool logged_ = false;  // a line was made: last_ holds its readings
  Reading last_;
  bool failing_ = false;  // the last line did not go out, and that was said
  files::LineOutput out_{STDOUT_FILENO};
  files::LineOutput errors_{STDERR_FILENO};
};

bool StopAsked() {
  return host::StopRequested() != 0;
}

}  // namespace

int RunMonitor(const ThermopanelRequest& request, char* program_name) {
  host::StopOnRequest();
  // A reader that went away must show as EPIPE, not end the program.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);

  entry::SelectPortOf(request.line, program_name);
  LcdScreen state;
  state.display_scale = request.scale;
  // A stop asked for while the first conversion is awaited ends the wait.
  StartLcdScreen(StopAsked);
  ChangeLog log(request.scale);
  // A stop asked for during a pass lets the pass end: no transaction or LCD
  // write is cut short.
  while (host::StopRequested() == 0) {
    RefreshPass(state);
    log.After(state);
  }
  EndLcdScreen();
  return 0;
}
