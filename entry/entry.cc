// SPDX-License-Identifier: MIT
#include "entry/entry.h"

#include <cstdio>
#include <optional>

#include "entry/help.h"
#include "host/standard_descriptors.h"
#include "simport/register_sim_backend.h"

namespace entry {

int Run(const Program& program, int argc, char** argv) {
  host::OpenClosedStandardDescriptors();  // before anything is opened
  if (const std::optional<int> status = AnswerInfoOption(argc, argv, program, stdout)) {
    return *status;
  }
  simport::RegisterSimBackend();  // LPT_BACKEND=sim: the simulated add-on
  return program.main(argc, argv);
}

}  // namespace entry
