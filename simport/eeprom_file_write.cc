// SPDX-License-Identifier: MIT
#include "simport/eeprom_file_write.h"

#include <cstring>

#include "files/file_lock.h"
#include "simport/eeprom_file_read.h"

namespace simport {
namespace {

// How long a write waits for another run to finish its own: far above the
// few milliseconds a write takes, short enough not to hang a program whose
// file another run keeps locked.
constexpr int kLockWaitMs = 5000;

EepromWrite Result(EepromWrite::Outcome outcome, std::string message = "") {
  EepromWrite w;
  w.outcome = outcome;
  w.message = std::move(message);
  return w;
}

// The replacement's failure, said for the user.
EepromWrite Failure(const files::Replacement& r, const EepromLoad& old) {
  const std::string why = std::strerror(r.error);
  const std::string temporary = files::DirectoryOf(old.target) + "/" + r.temporary;
  switch (r.step) {
    case files::Replacement::Step::kOwner:
      return Result(EepromWrite::Outcome::kLeftAlone, "its owner (user " + std::to_string(old.uid) +
                                                          ", group " + std::to_string(old.gid) +
                                                          ") cannot be kept: " + why);
    case files::Replacement::Step::kRename:
      return Result(EepromWrite::Outcome::kFailed, old.target + ": " + why);
    default:
      return Result(EepromWrite::Outcome::kFailed, temporary + ": " + why);
  }
}

// The new file beside the old one, in the held directory, with the old
// one's owner and mode as the service's owner rule allows.
EepromWrite Replace(const EepromLoad& old, const sim::EepromContents& contents,
                    files::FileService& service) {
  std::optional<files::OldFile> keep;
  if (old.exists) keep = files::OldFile{old.mode, old.uid, old.gid};
  const files::Replacement r =
      service.Replace(old.place, sim::FormatEepromFile(contents), keep, 0600);
  return r.ok() ? Result(EepromWrite::Outcome::kWritten) : Failure(r, old);
}

}  // namespace

EepromWrite WriteEepromRegisters(const std::string& path, const sim::EepromContents& written,
                                 unsigned changed, const std::optional<sim::EepromContents>& absent,
                                 files::FileService& service) {
  EepromLoad before = LoadEepromFile(path, service);
  if (!before.writable) {
    return Result(EepromWrite::Outcome::kLeftAlone, "changed since it was read: " + before.problem);
  }
  files::HeldPath place = std::move(before.place);
  if (place.dir.fd() < 0) {  // a directory on the way is missing: made now
    place = service.Hold(path, true);
    if (place.dir.fd() < 0) return Result(EepromWrite::Outcome::kFailed, place.error);
  }
  // From here on everything goes through the held directory.
  const files::FileLock lock(place, kLockWaitMs);
  if (!lock.locked()) return Result(EepromWrite::Outcome::kFailed, lock.error());
  // Under the lock no temporary file of a live run exists: those found are
  // a killed run's.
  files::RemoveStaleFiles(place.dir, files::TemporaryPrefix(place.name), files::kTemporarySuffix);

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
  return Replace(now, contents, service);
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
