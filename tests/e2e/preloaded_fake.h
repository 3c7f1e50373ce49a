// SPDX-License-Identifier: MIT
// Running a real program over a preloaded fake of a kernel device
// (tests/support/ppdev_fake, tests/support/gpio_fake), and reading the log
// such a fake keeps.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace e2e_fake {

// A fake preloaded into the program: the library, the backend whose system
// calls it answers, and the setting that names its log.
struct PreloadedFake {
  const char* backend;      // the value of LPT_BACKEND
  const char* library;      // the path of the library to preload
  const char* log_setting;  // "NAME", set to the log's path

  // The environment that puts a program on the fake, logging to `log`: the
  // backend, the library preloaded, no panel, a volatile chip. Under the
  // sanitizers the preloaded library comes before the sanitizer's runtime,
  // which it must be told to accept.
  std::vector<std::string> Environment(const std::string& log) const {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {std::string("LPT_BACKEND=") + backend,
            std::string("LD_PRELOAD=") + library,
            std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                "verify_asan_link_order=0",
            "LPTSIM_VIEW=none",
            "LPTSIM_EEPROM=none",
            std::string(log_setting) + "=" + log};
  }
};

// The time after '@' in the log line that starts with `prefix`, or -1.
inline long LoggedTime(const std::string& log, const std::string& prefix) {
  const auto at = log.find(prefix);
  if (at == std::string::npos) return -1;
  const auto t = log.find('@', at);
  return t == std::string::npos ? -1 : std::stol(log.substr(t + 1));
}

}  // namespace e2e_fake
