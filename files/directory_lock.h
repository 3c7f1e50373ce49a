// SPDX-License-Identifier: MIT
// The lock the simulator's files take while they replace a file in a
// directory (the EEPROM file, the snapshot): an exclusive flock(2) on the
// directory itself, since the file is replaced by rename and a lock on it
// would not outlive the write; and, under it, the removal of the temporary
// files a killed run left there.
#pragma once

#include <cstddef>
#include <string>

namespace files {

// The directory `fd`, exclusively locked until destroyed. Waits up to
// wait_ms for another process's lock; `shown` names the directory in the
// error.
class DirectoryLock {
 public:
  DirectoryLock(int fd, const std::string& shown, int wait_ms);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  bool locked() const { return locked_; }
  const std::string& error() const { return error_; }

 private:
  int fd_;
  bool locked_ = false;
  std::string error_;
};

// Under the lock no temporary file of a live run exists: those found are a
// killed run's. Removes from directory `dir_fd` the regular files of this
// user whose names are `prefix` and `suffix` more characters; nothing else
// (a link of that name, another user's file, a longer name) is touched.
void RemoveStaleFiles(int dir_fd, const std::string& prefix, std::size_t suffix);

}  // namespace files
