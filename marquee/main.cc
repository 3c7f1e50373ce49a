#include "marquee/marquee.h"
#include "simport/sim_backend.h"

int main(int argc, char** argv) {
  simport::RegisterSimBackend();  // LPT_BACKEND=sim: the simulated add-on
  return MarqueeMain(argc, argv);
}
