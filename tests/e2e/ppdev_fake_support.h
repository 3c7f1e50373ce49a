// Running the real programs on the ppdev code path, with the kernel's ppdev
// driver faked by libppdev_fake.so (tests/support/ppdev_fake) over the simulated
// add-on.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/preloaded_fake.h"

namespace ppdev_e2e {

// The environment that puts a program on the fake: the default backend
// (ppdev), the fake preloaded, no panel, a volatile chip.
inline std::vector<std::string> FakeEnvironment() {
  std::vector<std::string> env = e2e_fake::PreloadEnvironment(PPDEV_FAKE_LIBRARY);
  env.insert(env.begin(), "LPT_BACKEND=ppdev");
  env.insert(env.end(), {"LPTSIM_VIEW=none", "LPTSIM_EEPROM=none"});
  return env;
}

using e2e_fake::LoggedTime;

}  // namespace ppdev_e2e
