// SPDX-License-Identifier: MIT
// The body of thermopanel's main, callable from tests.
#pragma once

#include "entry/program.h"

// The program as the way in runs it (entry/entry.h): its name, its --help
// summary and its main.
extern const entry::Program kThermopanel;

// The program once the way in has answered --help and --version.
int ThermopanelMain(int argc, char** argv);
