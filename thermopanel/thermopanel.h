// SPDX-License-Identifier: MIT
// The body of thermopanel's main, callable from tests.
#pragma once

int ThermopanelMain(int argc, char** argv);
