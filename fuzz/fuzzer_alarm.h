// SPDX-License-Identifier: MIT
// libFuzzer times each run with SIGALRM. Claiming the port or the console's
// exit hooks install the program's ending signals, which would take that
// alarm for an ending and end the fuzzer at the next wait: a target that
// reaches them installs them once, first, and puts libFuzzer's alarm
// handler back over them.
#pragma once

#include <signal.h>

#include "host/ending_signals.h"

namespace fuzz {

inline void InstallEndingSignalsKeepingTheFuzzerAlarm() {
  struct sigaction fuzzer_alarm {};
  sigaction(SIGALRM, nullptr, &fuzzer_alarm);
  host::InstallEndingSignals();
  sigaction(SIGALRM, &fuzzer_alarm, nullptr);
}

}  // namespace fuzz
