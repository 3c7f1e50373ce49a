// SPDX-License-Identifier: MIT
// thermopanel --set-th=T, --set-tl=T and --read: the trip points written
// once, then one reading printed, for scripts and cron. Neither touches the
// LCD.
#pragma once

#include "thermopanel/command_line.h"

// Status 0 when done; 1 when a trip point is out of range (one line on
// standard error, nothing written) or standard output could not be written;
// a wrong port ends the program in PortSelect with status 1.
int RunOneShot(const ThermopanelRequest& request, char* program_name);

// Whether every trip point the request sets is in range; one line on
// standard error for the first that is not, as RunOneShot gives it. The
// settings check asks the same, so that it ends as the start would.
bool SetpointsInRange(const ThermopanelRequest& request);
