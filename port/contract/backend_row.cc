// SPDX-License-Identifier: MIT
#include "port/contract/backend_row.h"

#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lpt {

const char* ReadSetting(const std::vector<BackendSetting>& settings, const char* name) {
  for (const BackendSetting& s : settings) {
    // Names are compared by content, not by pointer. A nullptr returned here means unset or
    // withheld, since an unlisted name reaches the abort below.
    if (std::strcmp(s.name, name) == 0) return secure_getenv(name);
  }
  std::fprintf(stderr, "%s: internal error: %s is read but is no setting of its backend's row\n",
               program_invocation_short_name, name);
  std::abort();
}

}  // namespace lpt
