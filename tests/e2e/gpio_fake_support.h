// Running the real programs on the gpio backend, with the kernel's GPIO
// character device faked by libgpio_fake.so (tests/support/gpio_fake) over the
// simulated add-on.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/preloaded_fake.h"

namespace gpio_e2e {

// The environment that puts a program on the fake: the gpio backend on the
// default wiring, the fake preloaded, no panel, a volatile chip.
inline std::vector<std::string> FakeEnvironment() {
  std::vector<std::string> env = e2e_fake::PreloadEnvironment(GPIO_FAKE_LIBRARY);
  env.insert(env.begin(), "LPT_BACKEND=gpio");
  env.insert(env.end(), {"LPTSIM_VIEW=none", "LPTSIM_EEPROM=none"});
  return env;
}

}  // namespace gpio_e2e
