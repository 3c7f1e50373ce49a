// SPDX-License-Identifier: MIT
#include "simport/eeprom_file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "simport/eeprom_file_read.h"

namespace simport {
namespace {

// How long a write waits for another run to finish its own: far above the
// few milliseconds a write takes, short enough not to hang a program whose
// directory someone keeps locked.
constexpr int kLockWaitMs = 5000;

// mkstemp's six characters after this prefix.
constexpr std::size_t kTemporarySuffix = 6;

EepromWrite Result(EepromWrite::Outcome outcome, std::string message = "") {
  EepromWrite w;
  w.outcome = outcome;
  w.message = std::move(message);
  return w;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// mkdir -p, mode 0700 for what it creates (the XDG state directory's mode).
bool MakeDirectories(const std::string& dir, std::string* error) {
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    *error = dir + ": not a directory";
    return false;
  }
  const std::string parent = DirectoryOf(dir);
  if (parent != dir && !MakeDirectories(parent, error)) return false;
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = dir + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// The directory, opened and exclusively locked until destroyed.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& dir) : dir_(dir) {
    fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
      error_ = dir + ": " + std::strerror(errno);
      return;
    }
    const timespec pause{0, 2'000'000};
    for (int waited_ms = 0; flock(fd_, LOCK_EX | LOCK_NB) != 0; waited_ms += 2) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || waited_ms >= kLockWaitMs) {
        error_ = dir + ": cannot lock: " +
                 (errno == EWOULDBLOCK ? "held by another process for 5 s" : std::strerror(errno));
        close(fd_);
        fd_ = -1;
        return;
      }
      nanosleep(&pause, nullptr);
    }
  }
  ~DirectoryLock() {
    if (fd_ >= 0) close(fd_);  // releases the lock
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  int fd() const { return fd_; }
  const std::string& error() const { return error_; }

 private:
  std::string dir_;
  int fd_ = -1;
  std::string error_;
};

std::string TemporaryPrefix(const std::string& target) {
  return "." + BaseName(target) + ".tmp.";
}

// Under the lock no temporary file of a live run exists: those found are a
// killed run's. Only this pattern, only regular files of this user.
void RemoveStaleTemporaries(int dir_fd, const std::string& target) {
  const std::string prefix = TemporaryPrefix(target);
  const int scan_fd = dup(dir_fd);
  if (scan_fd < 0) return;
  DIR* dir = fdopendir(scan_fd);
  if (dir == nullptr) {
    close(scan_fd);
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + kTemporarySuffix || name.compare(0, prefix.size(), prefix))
      continue;
    struct stat st;
    if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == geteuid()) {
      unlinkat(dir_fd, name.c_str(), 0);
    }
  }
  closedir(dir);
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The new file beside the old one, with the old one's owner and mode, then
// renamed over it.
EepromWrite Replace(const EepromLoad& old, int dir_fd, const sim::EepromContents& contents) {
  const std::string dir = DirectoryOf(old.target);
  std::string tmp = dir + "/" + TemporaryPrefix(old.target) + "XXXXXX";
  const int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return Result(EepromWrite::Outcome::kFailed, tmp + ": " + std::strerror(errno));
  auto fail = [&](EepromWrite::Outcome outcome, const std::string& what, int error) {
    close(fd);
    unlink(tmp.c_str());
    return Result(outcome, what + ": " + std::strerror(error));
  };
  if (old.exists) {
    struct stat st;
    // Owner before mode: a change of owner clears the set-ID bits.
    if (fstat(fd, &st) != 0) return fail(EepromWrite::Outcome::kFailed, tmp, errno);
    if ((st.st_uid != old.uid || st.st_gid != old.gid) && fchown(fd, old.uid, old.gid) != 0) {
      return fail(EepromWrite::Outcome::kLeftAlone,
                  "its owner (user " + std::to_string(old.uid) + ", group " +
                      std::to_string(old.gid) + ") cannot be kept",
                  errno);
    }
    if (fchmod(fd, old.mode) != 0) return fail(EepromWrite::Outcome::kFailed, tmp, errno);
  }
  if (!WriteAll(fd, sim::FormatEepromFile(contents)) || fsync(fd) != 0) {
    return fail(EepromWrite::Outcome::kFailed, tmp, errno);
  }
  if (close(fd) != 0) {
    const int error = errno;
    unlink(tmp.c_str());
    return Result(EepromWrite::Outcome::kFailed, tmp + ": " + std::strerror(error));
  }
  if (rename(tmp.c_str(), old.target.c_str()) != 0) {
    const int error = errno;
    unlink(tmp.c_str());
    return Result(EepromWrite::Outcome::kFailed, old.target + ": " + std::strerror(error));
  }
  fsync(dir_fd);  // makes the rename itself durable
  return Result(EepromWrite::Outcome::kWritten);
}

}  // namespace

EepromWrite WriteEepromRegisters(const std::string& path, const sim::EepromContents& written,
                                 unsigned changed,
                                 const std::optional<sim::EepromContents>& absent) {
  const EepromLoad before = LoadEepromFile(path);
  if (!before.writable) {
    return Result(EepromWrite::Outcome::kLeftAlone, "changed since it was read: " + before.problem);
  }
  std::string error;
  if (!before.exists && !MakeDirectories(DirectoryOf(before.target), &error)) {
    return Result(EepromWrite::Outcome::kFailed, error);
  }
  const DirectoryLock lock(DirectoryOf(before.target));
  if (lock.fd() < 0) return Result(EepromWrite::Outcome::kFailed, lock.error());
  RemoveStaleTemporaries(lock.fd(), before.target);

  // Read again: another run may have written, or replaced the file, since.
  const EepromLoad now = LoadEepromFile(before.target);
  if (!now.writable) {
    return Result(EepromWrite::Outcome::kLeftAlone, "changed since it was read: " + now.problem);
  }
  if (now.target != before.target) {
    return Result(EepromWrite::Outcome::kFailed,
                  before.target + ": became a symbolic link while being saved");
  }
  sim::EepromContents contents = written;
  if (now.found) {
    contents = sim::MergeEepromRegisters(now.contents, written, changed);
    if (contents == now.contents) return Result(EepromWrite::Outcome::kUnchanged);
  } else if (!now.exists && absent && written == *absent) {
    return Result(EepromWrite::Outcome::kUnchanged);
  }
  return Replace(now, lock.fd(), contents);
}

bool SaveEepromFile(const std::string& path, const sim::EepromContents& contents,
                    std::string* error) {
  const EepromWrite w = WriteEepromRegisters(path, contents, sim::kEepromAll, std::nullopt);
  if (w.outcome == EepromWrite::Outcome::kWritten || w.outcome == EepromWrite::Outcome::kUnchanged)
    return true;
  *error = w.message;
  return false;
}

}  // namespace simport
