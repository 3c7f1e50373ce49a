// SPDX-License-Identifier: MIT
#include "files/file_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "host/ending_signals.h"

namespace files {
namespace {

// How often a held lock is tried again: short beside the waits it ends,
// long enough to cost nothing.
constexpr int kRetryMs = 2;

std::string Joined(const std::string& dir, const std::string& name) {
  return dir == "/" ? dir + name : dir + "/" + name;
}

bool Ending() {
  return host::EndingSignal() != 0 || host::StopRequested() != 0;
}

}  // namespace

std::string LockName(const std::string& target_name) {
  return "." + target_name + ".lock";
}

FileLock::FileLock(const HeldPath& place, int wait_ms)
    : dir_fd_(fcntl(place.dir.fd(), F_DUPFD_CLOEXEC, 0)) {
  name_ = LockName(place.name);
  const std::string shown = Joined(DirectoryOf(place.shown), name_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  // A lock file its last holder removed while this run waited for it locks
  // nothing any more: the name is opened again.
  while (!Take(shown, deadline) && error_.empty()) {
  }
  if (!error_.empty() && error_.find("held by another process for") != std::string::npos) {
    error_ += " " + std::to_string(wait_ms / 1000) + " s";
  }
}

bool FileLock::Take(const std::string& shown, std::chrono::steady_clock::time_point deadline) {
  // Read-only: flock needs no more, so a lock file the umask made 0400 (left
  // by a run that was killed) still locks.
  fd_ = openat(dir_fd_, name_.c_str(),
               O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    error_ = shown + ": cannot lock: " +
             (errno == ELOOP ? std::string("a symbolic link, not followed") : std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    error_ = shown + ": cannot lock: " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    error_ = shown + ": a lock file of user " + std::to_string(st.st_uid) +
             (S_ISREG(st.st_mode) ? "" : " that is no regular file") +
             ", not this user's: refused, not waited for";
    return false;
  }
  // The mode exactly, whatever the umask: the next run must open it too.
  if ((st.st_mode & 07777) != 0600) fchmod(fd_, 0600);
  const timespec pause{0, kRetryMs * 1'000'000L};
  while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err != EWOULDBLOCK && err != EINTR) {
      error_ = shown + ": cannot lock: " + std::strerror(err);
      return false;
    }
    if (Ending()) {
      error_ = shown + ": held by another process, and this program is ending";
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      error_ = shown + ": cannot lock: held by another process for";
      return false;
    }
    nanosleep(&pause, nullptr);  // a signal cuts it short
  }
  // Still the file of that name: the one that holds it removes it.
  struct stat held {
  }, named{};
  if (fstat(fd_, &held) == 0 && fstatat(dir_fd_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
    locked_ = true;
    return true;
  }
  flock(fd_, LOCK_UN);
  close(fd_);
  fd_ = -1;
  return false;
}

FileLock::~FileLock() {
  const HeldDirectory dir(dir_fd_);  // this lock's own descriptor of it, closed last
  if (fd_ < 0) return;
  // Removed while held, so that no one takes a lock on a name that is going
  // (they see it gone, above, and open the name again); then unlocked, and
  // only then closed.
  if (locked_) {
    unlinkat(dir_fd_, name_.c_str(), 0);
    flock(fd_, LOCK_UN);
  }
  close(fd_);
}

void RemoveStaleFiles(const HeldDirectory& held, const std::string& prefix, std::size_t suffix) {
  const int scan_fd = OpenForReading(held);
  if (scan_fd < 0) return;  // a directory that may only be searched: nothing is listed
  DIR* dir = fdopendir(scan_fd);
  if (dir == nullptr) {
    close(scan_fd);
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + suffix || name.compare(0, prefix.size(), prefix)) continue;
    struct stat st;
    if (fstatat(held.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == geteuid()) {
      unlinkat(held.fd(), name.c_str(), 0);
    }
  }
  closedir(dir);
}

}  // namespace files
