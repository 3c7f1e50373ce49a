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
#include <random>

#include "simport/directory_lock.h"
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

void (*g_between_steps)() = nullptr;

std::string TemporaryPrefix(const std::string& name) {
  return "." + name + ".tmp.";
}

// A new temporary file in the held directory, made as mkstemp makes one
// (O_EXCL, mode 0600), its name in *name.
int MakeTemporary(int dir_fd, const std::string& target_name, std::string* name) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device seed;
  static std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = TemporaryPrefix(target_name);
    for (std::size_t i = 0; i < kTemporarySuffix; ++i) {
      name->push_back(kLetters[random() % (sizeof kLetters - 1)]);
    }
    const int fd =
        openat(dir_fd, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Under the lock no temporary file of a live run exists: those found are a
// killed run's.
void RemoveStaleTemporaries(int dir_fd, const std::string& target_name) {
  RemoveStaleFiles(dir_fd, TemporaryPrefix(target_name), kTemporarySuffix);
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

// The owner a replacement may be given: the old file's when it is the
// caller's own, or when the caller is root and the old file sat in a
// directory of that same owner's; otherwise the caller's (root's). A file
// is never handed to another user on the strength of a file someone else
// put in a directory of theirs.
bool MayKeepOwner(const EepromLoad& old, int dir_fd) {
  if (old.uid == geteuid()) return true;
  if (geteuid() != 0) return true;  // asked for, and refused by the kernel below
  struct stat dir {};
  return fstat(dir_fd, &dir) == 0 && dir.st_uid == old.uid;
}

// The new file beside the old one, in the held directory, with the old
// one's owner (as MayKeepOwner allows) and mode, then renamed over it there.
EepromWrite Replace(const EepromLoad& old, const sim::EepromContents& contents) {
  const int dir_fd = old.place.dir.fd();
  const std::string dir = DirectoryOf(old.target);
  std::string tmp;
  const int fd = MakeTemporary(dir_fd, old.place.name, &tmp);
  if (fd < 0) {
    return Result(EepromWrite::Outcome::kFailed,
                  dir + "/" + TemporaryPrefix(old.place.name) + "XXXXXX: " + std::strerror(errno));
  }
  auto fail = [&](EepromWrite::Outcome outcome, const std::string& what, int error) {
    close(fd);
    unlinkat(dir_fd, tmp.c_str(), 0);
    return Result(outcome, what + ": " + std::strerror(error));
  };
  const std::string shown_tmp = dir + "/" + tmp;
  if (old.exists) {
    struct stat st;
    // Owner before mode: a change of owner clears the set-ID bits.
    if (fstat(fd, &st) != 0) return fail(EepromWrite::Outcome::kFailed, shown_tmp, errno);
    const bool keep_owner = MayKeepOwner(old, dir_fd);
    if (keep_owner && (st.st_uid != old.uid || st.st_gid != old.gid) &&
        fchown(fd, old.uid, old.gid) != 0) {
      return fail(EepromWrite::Outcome::kLeftAlone,
                  "its owner (user " + std::to_string(old.uid) + ", group " +
                      std::to_string(old.gid) + ") cannot be kept",
                  errno);
    }
    // A file that changes hands keeps no set-ID bit.
    const mode_t mode = keep_owner ? old.mode : (old.mode & 0777);
    if (fchmod(fd, mode) != 0) return fail(EepromWrite::Outcome::kFailed, shown_tmp, errno);
  } else if (fchmod(fd, 0600) != 0) {
    // A new file: 0600 whatever the umask, which has no say in the owner's
    // bits here: a umask of 0277 would make a file no later run could save.
    return fail(EepromWrite::Outcome::kFailed, shown_tmp, errno);
  }
  if (!WriteAll(fd, sim::FormatEepromFile(contents)) || fsync(fd) != 0) {
    return fail(EepromWrite::Outcome::kFailed, shown_tmp, errno);
  }
  if (close(fd) != 0) {
    const int error = errno;
    unlinkat(dir_fd, tmp.c_str(), 0);
    return Result(EepromWrite::Outcome::kFailed, shown_tmp + ": " + std::strerror(error));
  }
  if (renameat(dir_fd, tmp.c_str(), dir_fd, old.place.name.c_str()) != 0) {
    const int error = errno;
    unlinkat(dir_fd, tmp.c_str(), 0);
    return Result(EepromWrite::Outcome::kFailed, old.target + ": " + std::strerror(error));
  }
  fsync(dir_fd);  // makes the rename itself durable
  return Result(EepromWrite::Outcome::kWritten);
}

}  // namespace

EepromWrite WriteEepromRegisters(const std::string& path, const sim::EepromContents& written,
                                 unsigned changed,
                                 const std::optional<sim::EepromContents>& absent) {
  EepromLoad before = LoadEepromFile(path);
  if (!before.writable) {
    return Result(EepromWrite::Outcome::kLeftAlone, "changed since it was read: " + before.problem);
  }
  HeldPath place = std::move(before.place);
  if (place.dir.fd() < 0) {  // a directory on the way is missing: made now
    place = HoldPath(path, true);
    if (place.dir.fd() < 0) return Result(EepromWrite::Outcome::kFailed, place.error);
  }
  // From here on everything goes through the held directory.
  const DirectoryLock lock(place.dir.fd(), DirectoryOf(place.shown), kLockWaitMs);
  if (!lock.locked()) return Result(EepromWrite::Outcome::kFailed, lock.error());
  RemoveStaleTemporaries(place.dir.fd(), place.name);

  // Read again: another run may have written, or replaced the file, since.
  const EepromLoad now = LoadEepromFileAt(std::move(place));
  if (!now.writable) {
    return Result(EepromWrite::Outcome::kLeftAlone, "changed since it was read: " + now.problem);
  }
  sim::EepromContents contents = written;
  if (now.found) {
    contents = sim::MergeEepromRegisters(now.contents, written, changed);
    if (contents == now.contents) return Result(EepromWrite::Outcome::kUnchanged);
  } else if (!now.exists && absent && written == *absent) {
    return Result(EepromWrite::Outcome::kUnchanged);
  }
  if (g_between_steps != nullptr) g_between_steps();
  return Replace(now, contents);
}

void SetEepromWriteStepHook(void (*hook)()) {
  g_between_steps = hook;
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
