// SPDX-License-Identifier: MIT
#include "thermopanel/monitor_mode.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "files/write_all.h"
#include "host/ending_signals.h"
#include "host/program_name.h"
#include "thermopanel/monitoring.h"
#include "thermopanel/panel_lifecycle.h"
#include "thermopanel/reading.h"

namespace {

class ChangeLog {
 public:
  explicit ChangeLog(DisplayScale scale) : scale_(scale) {}

  // After a pass: a line when the readings differ from the last line's.
  void After(const PanelState& state) {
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
  // each line is out when the pass that made it ends. A stop asked for
  // while a stuck reader holds the write up ends the write.
  void Write(const std::string& line) {
    const std::string why = files::WriteAll(STDOUT_FILENO, line, StopWriting);
    if (why.empty() || host::StopRequested() != 0) {
      failing_ = why.empty() ? false : failing_;
      return;
    }
    if (!failing_) {
      std::fprintf(stderr, "%s: standard output: %s; the monitoring goes on\n", host::ProgramName(),
                   why.c_str());
    }
    failing_ = true;
  }

  static bool StopWriting() {
    host::EndIfSignalled();
    return host::StopRequested() != 0;
  }

  DisplayScale scale_;
  bool logged_ = false;  // a line was made: last_ holds its readings
  Reading last_;
  bool failing_ = false;
};

}  // namespace

int RunMonitor(const ThermopanelRequest& request, char* program_name) {
  host::StopOnRequest();
  // A reader that went away must show as EPIPE, not end the program.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);

  entry::SelectPortOf(request.line, program_name);
  PanelState state;
  state.display_scale = request.scale;
  StartPanel();
  ChangeLog log(request.scale);
  // A stop asked for during a pass lets the pass end: no transaction or LCD
  // write is cut short.
  while (host::StopRequested() == 0) {
    MonitoringPass(state);
    log.After(state);
  }
  EndPanel();
  return 0;
}
