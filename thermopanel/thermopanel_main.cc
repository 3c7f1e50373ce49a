#include "thermopanel/thermopanel.h"

#include "lpt/lpt.h"

int ThermopanelMain(int argc, char** argv) {
  PortSelect(argc, argv);
  return 0;
}
