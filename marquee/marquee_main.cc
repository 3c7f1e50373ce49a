#include "marquee/marquee.h"

#include "lpt/lpt.h"

int MarqueeMain(int argc, char** argv) {
  PortSelect(argc, argv);
  return 0;
}
