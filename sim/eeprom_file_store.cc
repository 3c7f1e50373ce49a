/*
 * Keeps the EEPROM contents in a file, leaving the text format to the parser and formatter.
 * Loading turns the parser's verdict into three things: the contents, whether the path may be
 * written, and a message for the user. The store remembers the loaded or shipped contents as its
 * baseline, and later saves are compared with it. Load therefore has to run before Save, or the
 * baseline and the write permission are just the defaults. Problems gather as messages until they
 * are taken.
 */
#include "sim/eeprom_file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {
namespace {

constexpr std::size_t kReadLimit = 4096;  // far above any valid file

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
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
  // Parents come first: "a/b/c" climbs until a directory exists, at the latest "." for a relative
  // path. "/" is its own parent, so the comparison ends the recursion there.
  if (parent != dir && !MakeDirectories(parent, error)) return false;
  // Another process may create the directory between the stat and this call, so EEXIST is no
  // failure.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = dir + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may accept only part of the bytes; the next round continues from there.
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

EepromLoad LoadEepromFile(const std::string& path) {
  EepromLoad load;
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the file type is checked
  // just below.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT) {
      load.problem = std::string("cannot read: ") + std::strerror(errno) + "; factory values";
    }
    return load;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    load.writable = false;
    load.problem = "not a regular file; factory values, nothing saved";
    return load;
  }
  std::string bytes;
  char buf[512];
  // Stops soon after the limit, so a huge file is not read whole. What was read is still longer
  // than the parser's maximum and is refused as such.
  while (bytes.size() <= kReadLimit) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  const EepromParseResult parsed = ParseEepromFile(bytes);
  switch (parsed.status) {
    case EepromParseResult::Status::kOk:
      load.found = true;
      load.contents = parsed.contents;
      break;
    case EepromParseResult::Status::kForeign:
      load.writable = false;
      load.problem = parsed.error + "; factory values, the file is left alone";
      break;
    case EepromParseResult::Status::kBroken:
      load.problem = parsed.error + "; factory values, replaced at the next write";
      break;
  }
  return load;
}

bool SaveEepromFile(const std::string& path, const EepromContents& contents, std::string* error) {
  const std::string dir = DirectoryOf(path);
  if (!MakeDirectories(dir, error)) return false;
  // One temporary name per process, so two simulators never write into the
  // same temporary file.
  const std::string tmp = path + ".tmp." + std::to_string(getpid());
  const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = tmp + ": " + std::strerror(errno);
    return false;
  }
  const bool written = WriteAll(fd, FormatEepromFile(contents)) && fsync(fd) == 0;
  // Kept because close may overwrite errno, and the message should name the write or sync that
  // failed first.
  const int saved_errno = errno;
  if (close(fd) != 0 || !written) {
    *error = tmp + ": " + std::strerror(written ? errno : saved_errno);
    unlink(tmp.c_str());
    return false;
  }
  // The data was synced before this point; renaming earlier could leave the final name on
  // incomplete contents after a crash.
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    *error = path + ": " + std::strerror(errno);
    unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place, so failing to open or sync the directory does not turn the
  // save into a failure.
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

EepromContents FileEepromStore::Load(const EepromContents& as_shipped) {
  const EepromLoad load = LoadEepromFile(path_);
  writable_ = load.writable;
  if (!load.problem.empty()) {
    messages_.push_back("DS1620 EEPROM file " + path_ + ": " + load.problem);
  }
  // With no file present the shipped values become the baseline, so saving those same values
  // creates no file.
  saved_ = load.found ? load.contents : as_shipped;
  return saved_;
}

void FileEepromStore::Save(const EepromContents& contents) {
  if (!writable_ || contents == saved_) return;
  std::string error;
  if (SaveEepromFile(path_, contents, &error)) {
    saved_ = contents;
    save_failed_ = false;
  } else if (!save_failed_) {
    // Only the first of several failures in a row adds a message. saved_ stays unchanged, so the
    // next differing save tries again, and a success re-arms the message.
    save_failed_ = true;
    messages_.push_back("DS1620 EEPROM file not saved: " + error);
  }
}

std::vector<std::string> FileEepromStore::TakeMessages() {
  std::vector<std::string> out;
  out.swap(messages_);
  return out;
}

}  // namespace sim
