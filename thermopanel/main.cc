// SPDX-License-Identifier: MIT
#include "entry/entry.h"
#include "thermopanel/thermopanel.h"

// Hands the arguments to entry::Run, whose result becomes the exit status.
int main(int argc, char** argv) {
  return entry::Run(kThermopanel, argc, argv);
}
