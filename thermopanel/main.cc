// SPDX-License-Identifier: MIT
#include "host/standard_descriptors.h"
#include "simport/sim_backend.h"
#include "thermopanel/thermopanel.h"

int main(int argc, char** argv) {
  host::OpenClosedStandardDescriptors();  // before anything is opened
  simport::RegisterSimBackend();          // LPT_BACKEND=sim: the simulated add-on
  return ThermopanelMain(argc, argv);
}
