// SPDX-License-Identifier: MIT
#include "files/replace_file.h"

#include <cstring>

#include "files/file_lock.h"
#include "files/output_file.h"

namespace files {
namespace {

// How long a replacement waits for another run's lock on the file.
constexpr int kReplaceLockWaitMs = 2000;

std::string Reason(const Replacement& r, const std::string& dir) {
  if (r.step == Replacement::Step::kTemporary) {
    return "no temporary file in " + dir + ": " + std::strerror(r.error);
  }
  return std::strerror(r.error);
}

}  // namespace

std::string ReplaceFile(const std::string& path, std::string_view bytes, FileService& service) {
  if (std::string why = CheckReplaceable(path); !why.empty()) return why;
  const std::string dir = DirectoryOf(path);
  const HeldPath place = service.Hold(path, false);
  if (place.dir.fd() < 0) return place.error;
  const FileLock lock(place, kReplaceLockWaitMs);
  if (!lock.locked()) return lock.error();
  // Under the lock, the temporary files a killed run left go first. The
  // "tmp." keeps the user's own ".NAME.backup" and the like out of it.
  RemoveStaleFiles(place.dir, TemporaryPrefix(place.name), kTemporarySuffix);
  const Replacement r = service.Replace(place, bytes, std::nullopt, 0666 & ~UserUmask());
  return r.ok() ? "" : Reason(r, dir);
}

}  // namespace files
