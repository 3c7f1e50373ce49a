// Running the real programs on the ppdev code path, with the kernel's ppdev
// driver faked by libppdev_fake.so (tests/ppdev_fake) over the simulated
// add-on.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <regex>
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

inline std::string ReadFile(const std::string& path) {
  std::string s;
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

// The lines of the LCD's visible window in a snapshot.
inline std::vector<std::string> VisibleLcd(const std::string& json) {
  std::vector<std::string> lines;
  const auto at = json.find("\"visible\"");
  if (at == std::string::npos) return lines;
  const auto end = json.find(']', at);
  static const std::regex quoted("\"([^\"]*)\"");
  const std::string list = json.substr(json.find('[', at), end - json.find('[', at));
  for (std::sregex_iterator it(list.begin(), list.end(), quoted), stop; it != stop; ++it) {
    lines.push_back((*it)[1]);
  }
  return lines;
}

// The times of the violations in a snapshot.
inline std::vector<long> ViolationTimes(const std::string& json) {
  std::vector<long> times;
  const auto at = json.find("\"violations\"");
  if (at == std::string::npos) return times;
  const std::string list = json.substr(at);
  static const std::regex time("\"time_us\": *([0-9]+)");
  for (std::sregex_iterator it(list.begin(), list.end(), time), stop; it != stop; ++it) {
    times.push_back(std::stol((*it)[1]));
  }
  return times;
}

// The time after '@' in the log line that starts with `prefix`, or -1.
inline long LoggedTime(const std::string& log, const std::string& prefix) {
  const auto at = log.find(prefix);
  if (at == std::string::npos) return -1;
  const auto t = log.find('@', at);
  return t == std::string::npos ? -1 : std::stol(log.substr(t + 1));
}

}  // namespace ppdev_e2e
