#include "thermopanel/thermopanel.h"

int main(int argc, char** argv) {
  return ThermopanelMain(argc, argv);
}
