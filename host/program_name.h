// SPDX-License-Identifier: MIT
// The name the program was started under, for the one-line messages on
// standard error ("thermopanel: /dev/parport0: ...").
#pragma once

namespace host {

const char* ProgramName();

}  // namespace host
