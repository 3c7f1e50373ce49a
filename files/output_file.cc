// SPDX-License-Identifier: MIT
#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace files {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a fifo";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "not a plain file";
}

void StopNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

mode_t UserUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

std::string CheckReplaceable(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
  if (S_ISLNK(st.st_mode)) return "a symbolic link, not followed";
  if (S_ISREG(st.st_mode)) return "";
  return std::string("not a regular file (") + KindOf(st.st_mode) + ")";
}

OpenedFile OpenRegularFileForWriting(const std::string& path) {
  constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  // Looked at before the open, so that no device is opened at all; checked
  // again on the descriptor, which is what gets written.
  if (std::string why = CheckReplaceable(path); !why.empty()) return {-1, why};
  // Twice: a file made by someone else between the two opens is looked at
  // again like one that was there.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = open(path.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT) {
      fd = open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
      if (fd < 0 && errno == EEXIST) continue;
    }
    if (fd < 0) {
      const int err = errno;
      std::string why = CheckReplaceable(path);
      return {-1, why.empty() ? std::strerror(err) : why};
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return {-1, std::string("not a regular file (") + KindOf(st.st_mode) + ")"};
    }
    if (ftruncate(fd, 0) != 0) {
      const int err = errno;
      close(fd);
      return {-1, std::strerror(err)};
    }
    StopNonBlocking(fd);
    return {fd, ""};
  }
  return {-1, "made and removed again while it was opened"};
}

}  // namespace files
