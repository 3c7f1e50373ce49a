// SPDX-License-Identifier: MIT
#include "simport/temperature_setting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "sim/temperature_drift.h"

namespace simport {
namespace {

// Only a regular file is read: a terminal (/dev/tty) would stop the
// program with SIGTTIN when it runs in the background, a fifo or a device
// could block or never end. One put in the file's place after start-up is
// not read either.
std::optional<double> ReadCelsiusFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  char buf[64];
  ssize_t n;
  do {
    n = read(fd, buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  close(fd);
  if (n <= 0) return std::nullopt;
  return ParseCelsius(std::string_view(buf, static_cast<std::size_t>(n)));
}

}  // namespace

std::optional<double> ParseCelsius(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.empty() || text.size() > 32) return std::nullopt;
  const std::string s(text);
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || errno != 0 || !std::isfinite(v)) return std::nullopt;
  // strtod also takes hex and "inf"; a temperature is plain decimal.
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) {
      return std::nullopt;
    }
  }
  return v;
}

std::string CheckTemperatureSetting(std::string_view setting) {
  if (setting == "drift") return "";
  if (setting.substr(0, 5) == "file:") {
    if (setting.size() == 5) return "file: needs a path";
    // Missing is fine (the file may come later); anything there but a
    // regular file is refused now rather than left to stop or hang a read.
    struct stat st {};
    const std::string path(setting.substr(5));
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      return "file: " + path + " is not a regular file";
    }
    return "";
  }
  if (ParseCelsius(setting)) return "";
  return "not drift, a number of degrees C or file:PATH";
}

sim::Ds1620::Sensor MakeTemperatureSensor(const std::string& setting) {
  if (setting.substr(0, 5) == "file:" && setting.size() > 5) {
    auto last = std::make_shared<double>(sim::kDriftMiddleCelsius);
    const std::string path = setting.substr(5);
    return [path, last](std::uint64_t) {
      if (auto v = ReadCelsiusFile(path)) *last = *v;
      return *last;
    };
  }
  if (auto v = ParseCelsius(setting)) {
    const double c = *v;
    return [c](std::uint64_t) { return c; };
  }
  return sim::DriftCelsius;
}

}  // namespace simport
