// SPDX-License-Identifier: MIT
#include "host/standard_descriptors.h"
#include "marquee/marquee.h"
#include "simport/sim_backend.h"

int main(int argc, char** argv) {
  host::OpenClosedStandardDescriptors();  // before anything is opened
  simport::RegisterSimBackend();          // LPT_BACKEND=sim: the simulated add-on
  return MarqueeMain(argc, argv);
}
