// SPDX-License-Identifier: MIT
#include "port/contract/parport_proc.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace lpt {

std::string ParportBaseFile(const std::string& proc_dir, int n) {
  return proc_dir + "/parport" + std::to_string(n - 1) + "/base-addr";
}

std::optional<std::uint16_t> ReadParportBase(const std::string& file, std::string* why) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (why) *why = file + ": " + std::strerror(errno);
    return std::nullopt;
  }
  char text[64];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  // A failed read (-1) or an empty file leaves an empty string, which the end == text test below
  // rejects.
  text[n > 0 ? n : 0] = '\0';
  char* end = nullptr;
  // strtoul sets errno on overflow but never clears it, so an older error would otherwise reject a
  // good number.
  errno = 0;
  // Parsing stops at the tab: "888\t1912\n" gives 888.
  const unsigned long base = std::strtoul(text, &end, 10);
  if (end == text || errno != 0 || base == 0 || base > 0xFFFC) {
    if (why) *why = file + ": no usable address";
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(base);
}

}  // namespace lpt
