// SPDX-License-Identifier: MIT
// What every program of the project says about itself, in the GNU form:
// --version's copyright and licence lines, and the lines --help ends with,
// where to report bugs and the home page. The address and the page are the
// build's settings LPTDEMO_BUG_ADDRESS and LPTDEMO_HOME_PAGE, whose defaults
// are placeholders (whoever ships the programs sets their own).
#pragma once

#include <cstdio>

namespace host {

// "NAME (lptdemo) VERSION", then the copyright, the licence and the
// no-warranty lines.
void PrintVersion(std::FILE* out, const char* program);

// "Report bugs to: ADDRESS" and "lptdemo home page: <URL>", each a line.
void PrintHelpEnding(std::FILE* out);

}  // namespace host
