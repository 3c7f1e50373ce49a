#include "marquee/marquee.h"

int main(int argc, char** argv) {
  return MarqueeMain(argc, argv);
}
