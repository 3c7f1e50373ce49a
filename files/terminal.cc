// SPDX-License-Identifier: MIT
#include "files/terminal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/held_path.h"

namespace files {

// With O_NONBLOCK, a write-only open of a fifo that has no reader fails at once instead of waiting
// for one. fd itself stays open; the caller closes the result.
int ReopenNonBlocking(int fd) {
  struct stat was {};
  if (fstat(fd, &was) != 0) return -1;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int again = open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (again < 0) return -1;
  struct stat got {};
  if (fstat(again, &got) != 0 || got.st_dev != was.st_dev || got.st_ino != was.st_ino ||
      got.st_rdev != was.st_rdev) {
    close(again);
    return -1;
  }
  return again;
}

int ReopenTerminalNonBlocking(int fd) {
  if (isatty(fd) != 1) return -1;
  const int again = ReopenNonBlocking(fd);
  if (again >= 0 && isatty(again) != 1) {
    close(again);
    return -1;
  }
  return again;
}

OpenedFile OpenTerminalForWriting(const std::string& path) {
  const HeldPath place = HoldPath(path, false);
  if (place.dir.fd() < 0) {
    if (place.unsafe) return {-1, place.error};
    // Keeps what follows the last ": ", so "a: b: Permission denied" becomes "Permission denied";
    // a text without one is kept whole.
    const std::size_t colon = place.error.rfind(": ");
    return {-1, colon == std::string::npos ? place.error : place.error.substr(colon + 2)};
  }
  // What the name is, before anything is opened: opening some devices does
  // something by itself.
  struct stat st {};
  if (fstatat(place.dir.fd(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return {-1, std::strerror(errno)};
  }
  if (!S_ISCHR(st.st_mode)) return {-1, std::string("not a terminal (") + KindOf(st.st_mode) + ")"};
  // The name may have come to mean something else since fstatat, so O_NOFOLLOW refuses a link and
  // isatty then judges the descriptor itself.
  const int fd = openat(place.dir.fd(), place.name.c_str(),
                        O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {-1, std::strerror(errno)};
  if (isatty(fd) != 1) {
    close(fd);
    return {-1, "not a terminal"};
  }
  // O_NONBLOCK served only to keep the open from waiting; the caller's writes are to block.
  StopNonBlocking(fd);
  return {fd, ""};
}

}  // namespace files
