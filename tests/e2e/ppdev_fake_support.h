// Running the real programs on the ppdev code path, with the kernel's ppdev
// driver faked by libppdev_fake.so (tests/support/ppdev_fake) over the simulated
// add-on.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace ppdev_e2e {

// The environment that puts a program on the fake: the default backend
// (ppdev), the fake preloaded, no panel, a volatile chip. Under the
// sanitizers the preloaded library comes before the sanitizer's runtime,
// which it must be told to accept.
inline std::vector<std::string> FakeEnvironment() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {"LPT_BACKEND=ppdev", std::string("LD_PRELOAD=") + PPDEV_FAKE_LIBRARY,
          std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
              "verify_asan_link_order=0",
          "LPTSIM_VIEW=none", "LPTSIM_EEPROM=none"};
}

// The time after '@' in the log line that starts with `prefix`, or -1.
inline long LoggedTime(const std::string& log, const std::string& prefix) {
  const auto at = log.find(prefix);
  if (at == std::string::npos) return -1;
  const auto t = log.find('@', at);
  return t == std::string::npos ? -1 : std::stol(log.substr(t + 1));
}

}  // namespace ppdev_e2e
