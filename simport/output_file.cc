// SPDX-License-Identifier: MIT
#include "simport/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "simport/directory_lock.h"

namespace simport {
namespace {

// What a file that is not regular is, for the reason the user reads.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a fifo";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "not a plain file";
}

// "" when path is missing or a regular file, else why it cannot be one.
std::string NotRegular(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
  if (S_ISLNK(st.st_mode)) return "a symbolic link, not followed";
  if (S_ISREG(st.st_mode)) return "";
  return std::string("not a regular file (") + KindOf(st.st_mode) + ")";
}

// How long a replacement waits for another run's lock on the directory.
constexpr int kReplaceLockWaitMs = 2000;

// umask can only be read by setting it; put back at once (the programs have
// one thread).
mode_t UserUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

void StopNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

OpenedFile OpenRegularFileForWriting(const std::string& path) {
  constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  // Looked at before the open, so that no device is opened at all; checked
  // again on the descriptor, which is what gets written.
  if (std::string why = NotRegular(path); !why.empty()) return {-1, why};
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
      std::string why = NotRegular(path);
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

std::string CheckReplaceable(const std::string& path) {
  return NotRegular(path);
}

std::string ReplaceFile(const std::string& path, const std::string& bytes) {
  if (std::string why = NotRegular(path); !why.empty()) return why;
  const std::string dir = DirectoryOf(path);
  // Under the directory's lock, the temporary files a killed run left
  // (".NAME.tmp.XXXXXX", this user's regular files) go first. The "tmp."
  // keeps the user's own ".NAME.backup" and the like out of it.
  const int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return dir + ": " + std::strerror(errno);
  const std::string prefix = "." + BaseOf(path) + ".tmp.";
  std::string why;
  {
    const DirectoryLock lock(dir_fd, dir, kReplaceLockWaitMs);
    if (lock.locked()) RemoveStaleFiles(dir_fd, prefix, 6);
    std::string temp = dir + "/" + prefix + "XXXXXX";
    const int fd = lock.locked() ? mkostemp(temp.data(), O_CLOEXEC) : -1;
    if (!lock.locked()) {
      why = lock.error();
    } else if (fd < 0) {
      why = "no temporary file in " + dir + ": " + std::strerror(errno);
    } else {
      if (fchmod(fd, 0666 & ~UserUmask()) != 0) why = std::strerror(errno);
      if (why.empty()) why = WriteAll(fd, bytes.data(), bytes.size());
      if (why.empty() && fsync(fd) != 0) why = std::strerror(errno);
      if (close(fd) != 0 && why.empty()) why = std::strerror(errno);
      // rename replaces whatever is at path now, a link planted meanwhile
      // included, and never writes through it.
      if (why.empty() && rename(temp.c_str(), path.c_str()) != 0) why = std::strerror(errno);
      if (!why.empty()) unlink(temp.c_str());
    }
  }
  close(dir_fd);
  return why;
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

std::string WriteAll(int fd, const char* data, std::size_t n) {
  // A write past the file-size limit (ulimit -f) raises SIGXFSZ, whose
  // default would end the program: held off for the write, so that the
  // write fails with EFBIG instead and the file stops with its message.
  // One raised meanwhile is taken off again, as the write's own.
  sigset_t size_only, before;
  sigemptyset(&size_only);
  sigaddset(&size_only, SIGXFSZ);
  sigprocmask(SIG_BLOCK, &size_only, &before);
  std::string why;
  std::size_t done = 0;
  while (done < n) {
    const ssize_t wrote = write(fd, data + done, n - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) {
      why = std::strerror(errno);
      break;
    }
    if (wrote == 0) {
      why = std::strerror(EIO);
      break;
    }
    done += static_cast<std::size_t>(wrote);
  }
  const int saved_errno = errno;
  sigset_t pending;
  if (sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1 &&
      sigismember(&before, SIGXFSZ) == 0) {
    const timespec no_wait{};
    sigtimedwait(&size_only, nullptr, &no_wait);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = saved_errno;
  return why;
}

}  // namespace simport
