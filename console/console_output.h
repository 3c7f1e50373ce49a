// SPDX-License-Identifier: MIT
// Standard output, written through stdio, brought out before every wait for
// a key, and never failing in silence.
#pragma once

namespace console {

// Flushes standard output (whatever it is connected to: a terminal, a pipe,
// a file). When it could not be written, the program ends: EPIPE (the
// reader went away) as SIGPIPE ends it, an ending signal that broke the
// write by that signal, any other error ("thermopanel: standard output: No
// space left on device") with status 1. A terminal that hung up (EIO) is
// left to the end of input it also is. The first call also has the same
// done at the program's end, after the last output.
void FlushOutput();

}  // namespace console
