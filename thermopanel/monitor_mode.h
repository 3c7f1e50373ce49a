// SPDX-License-Identifier: MIT
// thermopanel --monitor: the LCD kept up to date by the menu's own
// monitoring passes, with no key read and no terminal needed, until SIGTERM,
// SIGINT or SIGHUP; then the LCD is left as the menu's key 0 leaves it and
// the status is 0.
//
// Standard output gets one line after the first pass and after every pass
// whose temperature, TH or TL differs from the last line's (MonitorLine in
// thermopanel/reading.h). A line that cannot be written (the log's reader
// went away, a full disk) is said once on standard error and the monitoring
// goes on: a service must not die because its log did; it is said again
// only after a line went out in between.
#pragma once

#include "thermopanel/command_line.h"

// Returns the exit status; a wrong port ends the program in PortSelect.
int RunMonitor(const ThermopanelRequest& request, char* program_name);
