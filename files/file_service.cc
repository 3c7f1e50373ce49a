// SPDX-License-Identifier: MIT
#include "files/file_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "files/write_all.h"

namespace files {
namespace {

// Root's replacement of a file that was not root's gives no one else the
// right to write it: the group's and others' write bits go, with the set-ID
// bits, and the owner's go with the owner (MayKeepOwner).
mode_t ModeFor(const OldFile& old, bool keep_owner) {
  mode_t mode = keep_owner ? old.mode : (old.mode & 0777);
  if (geteuid() == 0 && old.uid != 0) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID | 022);
  return mode;
}

bool MayKeepOwner(const OldFile& old, int dir_fd) {
  if (old.uid == geteuid()) return true;
  if (geteuid() != 0) return true;  // asked for, and refused by the kernel
  struct stat dir {};
  return fstat(dir_fd, &dir) == 0 && dir.st_uid == old.uid;
}

}  // namespace

std::string TemporaryPrefix(const std::string& target_name) {
  return "." + target_name + ".tmp.";
}

HeldPath FileService::Hold(const std::string& path, bool make_directories) {
  return HoldPath(path, make_directories);
}

int FileService::MakeTemporary(int dir_fd, const std::string& target_name, std::string* name) {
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

std::string FileService::WriteAll(int fd, std::string_view bytes) {
  return files::WriteAll(fd, bytes);
}

int FileService::RenameAt(int dir_fd, const std::string& from, const std::string& to) {
  return renameat(dir_fd, from.c_str(), dir_fd, to.c_str());
}

Replacement FileService::Replace(const HeldPath& place, std::string_view bytes,
                                 const std::optional<OldFile>& keep, mode_t new_mode) {
  const int dir_fd = place.dir.fd();
  Replacement out;
  const int fd = MakeTemporary(dir_fd, place.name, &out.temporary);
  if (fd < 0) {
    out.step = Replacement::Step::kTemporary;
    out.error = errno;
    out.temporary = TemporaryPrefix(place.name) + "XXXXXX";
    return out;
  }
  auto fail = [&](Replacement::Step step, int error, bool open) {
    if (open) close(fd);
    unlinkat(dir_fd, out.temporary.c_str(), 0);
    out.step = step;
    out.error = error;
    return out;
  };
  mode_t mode = new_mode;
  if (keep) {
    struct stat st {};
    // Owner before mode: a change of owner clears the set-ID bits.
    if (fstat(fd, &st) != 0) return fail(Replacement::Step::kAttributes, errno, true);
    const bool keep_owner = MayKeepOwner(*keep, dir_fd);
    if (keep_owner && (st.st_uid != keep->uid || st.st_gid != keep->gid) &&
        fchown(fd, keep->uid, keep->gid) != 0) {
      return fail(Replacement::Step::kOwner, errno, true);
    }
    // A file that changes hands keeps no set-ID bit.
    mode = ModeFor(*keep, keep_owner);
  }
  // The mode is set whatever the umask, which has no say here: a umask of
  // 0277 would make a file no later run could replace.
  if (fchmod(fd, mode) != 0) return fail(Replacement::Step::kAttributes, errno, true);
  if (!WriteAll(fd, bytes).empty() || fsync(fd) != 0) {
    return fail(Replacement::Step::kWrite, errno, true);
  }
  if (close(fd) != 0) return fail(Replacement::Step::kWrite, errno, false);
  if (RenameAt(dir_fd, out.temporary, place.name) != 0) {
    return fail(Replacement::Step::kRename, errno, false);
  }
  // The directory synced makes the rename itself durable (not possible
  // where it may only be searched).
  if (const int sync_fd = OpenForReading(place.dir); sync_fd >= 0) {
    fsync(sync_fd);
    close(sync_fd);
  }
  return out;
}

FileService& System() {
  static FileService service;
  return service;
}

}  // namespace files
