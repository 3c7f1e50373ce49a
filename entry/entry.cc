// SPDX-License-Identifier: MIT
#include "entry/entry.h"

#include <cstdio>
#include <optional>

#include "entry/help.h"
#include "host/standard_descriptors.h"
#include "port/backend_table.h"
#include "simport/sim_row.h"

namespace entry {

int Run(const Program& program, int argc, char** argv) {
  host::OpenClosedStandardDescriptors();  // before anything is opened
  // LPT_BACKEND=sim: the simulated add-on, among the backends --help lists
  // and the program may choose, while the program runs.
  const lpt::BackendRegistration sim(simport::SimBackendRow());
  if (const std::optional<int> status = AnswerInfoOption(argc, argv, program, stdout)) {
    return *status;
  }
  return program.main(argc, argv);
}

}  // namespace entry
