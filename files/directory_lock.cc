// SPDX-License-Identifier: MIT
#include "files/directory_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace files {

// Takes an exclusive flock on a directory descriptor the caller opened, and clears out leftover
// temporary files in such a directory. The constructor tries without blocking, sleeping 2 ms
// between tries, and ends with either locked_ or error_ set, so locked() must be checked before
// the directory is changed. The destructor only unlocks: the descriptor stays the caller's to
// close.
DirectoryLock::DirectoryLock(int fd, const std::string& shown, int wait_ms) : fd_(fd) {
  const timespec pause{0, 2'000'000};
  for (int waited_ms = 0; flock(fd_, LOCK_EX | LOCK_NB) != 0; waited_ms += 2) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || waited_ms >= wait_ms) {
      error_ = shown + ": cannot lock: " +
               (errno == EWOULDBLOCK
                    ? "held by another process for " + std::to_string(wait_ms / 1000) + " s"
                    : std::string(std::strerror(errno)));
      return;
    }
    nanosleep(&pause, nullptr);
  }
  locked_ = true;
}

DirectoryLock::~DirectoryLock() {
  if (locked_) flock(fd_, LOCK_UN);
}

void RemoveStaleFiles(int dir_fd, const std::string& prefix, std::size_t suffix) {
  // closedir closes the descriptor it was given, so the scan gets a duplicate and dir_fd stays
  // open.
  const int scan_fd = dup(dir_fd);
  if (scan_fd < 0) return;
  DIR* dir = fdopendir(scan_fd);
  if (dir == nullptr) {
    close(scan_fd);
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + suffix || name.compare(0, prefix.size(), prefix)) continue;
    struct stat st;
    // The link itself is examined, not its target, so a link with a matching name is no regular
    // file and stays.
    if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == geteuid()) {
      unlinkat(dir_fd, name.c_str(), 0);
    }
  }
  closedir(dir);
}

}  // namespace files
