// Running a real program over a preloaded fake of a kernel device
// (tests/support/ppdev_fake, tests/support/gpio_fake), and reading the log
// such a fake keeps.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace e2e_fake {

// The settings that preload `library`. Under the sanitizers the preloaded
// library comes before the sanitizer's runtime, which it must be told to
// accept.
inline std::vector<std::string> PreloadEnvironment(const std::string& library) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {"LD_PRELOAD=" + library, std::string("ASAN_OPTIONS=") +
                                       (asan && *asan ? std::string(asan) + ":" : "") +
                                       "verify_asan_link_order=0"};
}

// The time after '@' in the log line that starts with `prefix`, or -1.
inline long LoggedTime(const std::string& log, const std::string& prefix) {
  const auto at = log.find(prefix);
  if (at == std::string::npos) return -1;
  const auto t = log.find('@', at);
  return t == std::string::npos ? -1 : std::stol(log.substr(t + 1));
}

}  // namespace e2e_fake
