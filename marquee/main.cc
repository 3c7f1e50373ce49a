// SPDX-License-Identifier: MIT
#include "entry/entry.h"
#include "marquee/marquee.h"

// Hands the command line to entry::Run together with marquee's description, kMarquee.
int main(int argc, char** argv) {
  return entry::Run(kMarquee, argc, argv);
}
