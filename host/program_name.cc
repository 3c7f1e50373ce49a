// SPDX-License-Identifier: MIT
#include "host/program_name.h"

#include <cerrno>

namespace host {

const char* ProgramName() {
  return program_invocation_short_name;
}

}  // namespace host
