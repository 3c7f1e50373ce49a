// SPDX-License-Identifier: MIT
#include "simport/eeprom_file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace simport {
namespace {

// ReadAll tests this before each read of up to 512 bytes, so it can return as many as 4608. A
// longer file is cut there without an error.
constexpr std::size_t kReadLimit = 4096;  // far above any valid file

constexpr const char* kLeftAlone = "; factory values, the file is left alone";

// Neither place nor target is filled in, so the result carries no held path to write through.
EepromLoad LeftAlone(std::string problem) {
  EepromLoad load;
  load.writable = false;
  load.problem = std::move(problem);
  return load;
}

bool ReadAll(int fd, std::string* bytes) {
  char buf[512];
  while (bytes->size() <= kReadLimit) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    bytes->append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// Read-only for this user: no write bit at all (root included), or none that
// applies to this user.
bool ReadOnly(const files::HeldPath& place, const struct stat& st) {
  // The mode is tested first because root passes the access check whatever the bits say: a 0444
  // file counts as read-only for root too.
  return (st.st_mode & 0222) == 0 ||
         faccessat(place.dir.fd(), place.name.c_str(), W_OK, AT_EACCESS) != 0;
}

}  // namespace

EepromLoad LoadEepromFile(const std::string& path, files::FileService& service) {
  files::HeldPath place = service.Hold(path, false);
  if (place.dir.fd() < 0) {
    // This has to come before the plain missing directory below, or a dangling link would pass for
    // a path where a new file can be made.
    if (place.missing_directory && place.via_link) {
      return LeftAlone(place.error.substr(0, place.error.rfind(": ")) +
                       ": a symbolic link to nothing usable; factory values, nothing is saved");
    }
    if (place.missing_directory) {
      // No file there to lose: the directory is made at the first write.
      EepromLoad load;
      load.place = std::move(place);
      load.target = path;
      return load;
    }
    return LeftAlone(place.error + "; factory values, nothing is saved");
  }
  return LoadEepromFileAt(std::move(place));
}

EepromLoad LoadEepromFileAt(files::HeldPath place) {
  // Copied now because place is moved into the result further down.
  const std::string target = place.shown;
  // The name is no link (resolved); one found here was planted since.
  const int fd =
      openat(place.dir.fd(), place.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  // O_NONBLOCK keeps a FIFO from hanging the open; the regular-file test below then turns it down.
  // A link at the name fails with ELOOP and ends in the "cannot read" return.
  if (fd < 0) {
    if (errno == ENOENT && place.via_link) {
      return LeftAlone(std::string("a symbolic link to nothing usable (") + std::strerror(errno) +
                       "); factory values, nothing is saved");
    }
    if (errno == ENOENT) {
      EepromLoad load;
      load.place = std::move(place);
      load.target = target;
      return load;
    }
    return LeftAlone(std::string("cannot read: ") + std::strerror(errno) + kLeftAlone);
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return LeftAlone("not a regular file; factory values, nothing is saved");
  }
  std::string bytes;
  const bool read_ok = ReadAll(fd, &bytes);
  // Saved before close, which may overwrite errno.
  const int read_errno = errno;
  close(fd);
  if (!read_ok)
    return LeftAlone(std::string("cannot read: ") + std::strerror(read_errno) + kLeftAlone);

  EepromLoad load;
  load.target = target;
  // A file that is there but broken has exists set and found not.
  load.exists = true;
  load.mode = st.st_mode & 07777;
  load.uid = st.st_uid;
  load.gid = st.st_gid;
  const sim::EepromParseResult parsed = sim::ParseEepromFile(bytes);
  switch (parsed.status) {
    case sim::EepromParseResult::Status::kOk:
      load.found = true;
      load.contents = parsed.contents;
      break;
    case sim::EepromParseResult::Status::kForeign:
      // Returning afresh drops the mode and owner gathered above. A broken file goes on instead,
      // and may be replaced.
      return LeftAlone(parsed.error + kLeftAlone);
    case sim::EepromParseResult::Status::kUnsure:
      return LeftAlone(parsed.error + kLeftAlone +
                       " (remove it, or point LPTSIM_EEPROM elsewhere)");
    case sim::EepromParseResult::Status::kBroken:
      load.problem = parsed.error + "; factory values";
      break;
  }
  if (ReadOnly(place, st)) {
    load.writable = false;
    const std::string what = load.found ? "its values are used" : load.problem;
    load.problem = "read-only for this user; " + what + ", nothing is saved this run";
  } else {
    if (!load.found) load.problem += ", replaced at the next write";
    // The held path is handed over only when the file may be written; ReadOnly has finished with
    // it by now.
    load.place = std::move(place);
  }
  return load;
}

}  // namespace simport
