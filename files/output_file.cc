// SPDX-License-Identifier: MIT
#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/held_path.h"

namespace files {
namespace {

// The reason alone of a walk's failure that is the system's ("No such file
// or directory"), or the whole line of a refusal that names a directory.
std::string WalkFailure(const HeldPath& place) {
  if (place.unsafe) return place.error;
  const std::size_t colon = place.error.rfind(": ");
  return colon == std::string::npos ? place.error : place.error.substr(colon + 2);
}

// "" when what place names is missing or a regular file, else why not; its
// status in *st, *exists when it is there.
std::string NotRegular(const HeldPath& place, struct stat* st, bool* exists) {
  *exists = false;
  if (place.via_link) return "a symbolic link, not followed";
  if (fstatat(place.dir.fd(), place.name.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? "" : std::strerror(errno);
  }
  *exists = true;
  if (S_ISLNK(st->st_mode)) return "a symbolic link, not followed";
  if (S_ISREG(st->st_mode)) return "";
  return std::string("not a regular file (") + KindOf(st->st_mode) + ")";
}

}  // namespace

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
  const HeldPath place = HoldPath(path, false);
  if (place.dir.fd() < 0) return WalkFailure(place);
  struct stat st {};
  bool exists = false;
  return NotRegular(place, &st, &exists);
}

OpenedFile OpenRegularFileForWriting(const std::string& path) {
  constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  const HeldPath place = HoldPath(path, false);
  if (place.dir.fd() < 0) return {-1, WalkFailure(place)};
  const int dir = place.dir.fd();
  const char* name = place.name.c_str();
  // Looked at before the open, so that no device is opened at all; checked
  // again on the descriptor, which is what gets written.
  struct stat st {};
  bool exists = false;
  if (std::string why = NotRegular(place, &st, &exists); !why.empty()) return {-1, why};
  // Root writes no file another user may write: one that is not root's is
  // replaced by a new file of root's rather than written in place.
  if (exists && geteuid() == 0 && st.st_uid != 0 && unlinkat(dir, name, 0) != 0) {
    return {-1, std::strerror(errno)};
  }
  // Twice: a file made by someone else between the two opens is looked at
  // again like one that was there.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = openat(dir, name, kFlags);
    if (fd < 0 && errno == ENOENT) {
      fd = openat(dir, name, kFlags | O_CREAT | O_EXCL, 0666);
      if (fd < 0 && errno == EEXIST) continue;
    }
    if (fd < 0) {
      const int err = errno;
      std::string why = NotRegular(place, &st, &exists);
      return {-1, why.empty() ? std::strerror(err) : why};
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return {-1, std::string("not a regular file (") + KindOf(st.st_mode) + ")"};
    }
    // As the walk asks of a name in a sticky directory: the file is the
    // caller's or root's (root: its own only). Another user's, made between
    // the walk and the open, is not written into.
    struct stat dir_st {};
    const bool sticky = fstat(dir, &dir_st) == 0 && (dir_st.st_mode & S_ISVTX) != 0;
    const bool foreign =
        geteuid() == 0 ? st.st_uid != 0 : sticky && st.st_uid != geteuid() && st.st_uid != 0;
    if (foreign) {
      close(fd);
      return {-1, "a file of user " + std::to_string(st.st_uid) + " made meanwhile: refused"};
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
