// SPDX-License-Identifier: MIT
// The lock a program takes while it replaces a file (the EEPROM file, the
// snapshot): an exclusive flock(2) on a lock file of the caller's beside it,
// ".<name>.lock" in the held directory. Not the file itself, which is
// replaced by rename, so that a lock on it would not outlive the write; not
// the directory, which anyone who may read it could lock and so hold every
// save hostage. Every run on the same file, whatever its settings, meets
// the same lock file, which its holder removes before it lets go (so none
// is left beside the user's files). Under the lock, the temporary files a killed run left
// are removed.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "files/held_path.h"

namespace files {

// The file `place` names, locked until destroyed (unlocked, then closed).
// The lock file is made when missing (mode 0600); one that is not the
// caller's, or not a regular file, is refused at once, never waited for. A
// lock another run holds is waited for up to wait_ms, in short sleeps that
// a signal cuts short; an ending or a stop asked for (host/ending_signals.h)
// ends the wait at once.
class FileLock {
 public:
  FileLock(const HeldPath& place, int wait_ms);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool locked() const { return locked_; }
  // Why not: one line naming the lock file.
  const std::string& error() const { return error_; }

 private:
  bool Take(const std::string& shown, std::chrono::steady_clock::time_point deadline);

  int dir_fd_;
  std::string name_;
  int fd_ = -1;
  bool locked_ = false;
  std::string error_;
};

// The lock file's name for `target_name`.
std::string LockName(const std::string& target_name);

// Under the lock no temporary file of a live run exists: those found are a
// killed run's. Removes from the held directory the regular files of this
// user whose names are `prefix` and `suffix` more characters; nothing else
// (a link of that name, another user's file, a longer name) is touched.
void RemoveStaleFiles(const HeldDirectory& dir, const std::string& prefix, std::size_t suffix);

}  // namespace files
