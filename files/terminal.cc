// SPDX-License-Identifier: MIT
#include "files/terminal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace files {

int ReopenTerminalNonBlocking(int fd) {
  struct stat was {};
  if (isatty(fd) != 1 || fstat(fd, &was) != 0) return -1;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int again = open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (again < 0) return -1;
  struct stat got {};
  if (fstat(again, &got) != 0 || got.st_rdev != was.st_rdev || got.st_ino != was.st_ino ||
      isatty(again) != 1) {
    close(again);
    return -1;
  }
  return again;
}

OpenedFile OpenTerminalForWriting(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISCHR(st.st_mode)) {
      return {-1, std::string("not a terminal (") + KindOf(st.st_mode) + ")"};
    }
    return {-1, std::strerror(err)};
  }
  if (isatty(fd) != 1) {
    struct stat st {};
    fstat(fd, &st);
    close(fd);
    return {-1, S_ISCHR(st.st_mode) ? std::string("not a terminal")
                                    : std::string("not a terminal (") + KindOf(st.st_mode) + ")"};
  }
  StopNonBlocking(fd);
  return {fd, ""};
}

}  // namespace files
