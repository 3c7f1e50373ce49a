// SPDX-License-Identifier: MIT
// A file's place as a held directory and a name: a path resolved once,
// component by component, into an open descriptor of the directory that
// holds the file. Everything done to the file afterwards (reading it,
// creating a temporary beside it, renaming that over it) goes through that
// descriptor, so a directory on the way that is swapped for a link (to a
// directory of someone else's) after the resolution changes nothing.
//
// Each directory is opened with O_DIRECTORY | O_NOFOLLOW from the one before
// it. A symbolic link met on the way (a directory component, or the file
// itself) is followed as the kernel's protected_symlinks rule has it: not
// when it sits in a sticky directory that others may write (/tmp), unless
// the link is the caller's own or the directory owner's. The kernel's own
// resolution (openat2 with RESOLVE_NO_SYMLINKS) cannot apply that rule, so
// the walk is done here for every kernel.
#pragma once

#include <sys/types.h>

#include <string>

namespace files {

// An open directory, closed when the holder goes.
class HeldDirectory {
 public:
  HeldDirectory() = default;
  explicit HeldDirectory(int fd) : fd_(fd) {}
  ~HeldDirectory();
  HeldDirectory(HeldDirectory&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  HeldDirectory& operator=(HeldDirectory&& other) noexcept;
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;

  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

struct HeldPath {
  HeldDirectory dir;  // the directory that holds the file; fd() < 0 when not resolved
  std::string name;   // the file's name in it (the file itself may be missing)
  std::string shown;  // the file's path as resolved, for messages
  std::string error;  // why it could not be resolved, when dir.fd() < 0
  // The walk met a directory that does not exist (nothing was created), or
  // a file in a directory's place.
  bool missing_directory = false;
  // The file's name was reached through a symbolic link at the path's end
  // (the link stays where it is; the file it names is the one meant).
  bool via_link = false;
};

// Resolves path (relative to the working directory unless absolute). With
// make_directories, missing directories are created with mode 0700 (then set
// to exactly 0700, whatever the umask, so that later runs can use them).
HeldPath HoldPath(const std::string& path, bool make_directories);

// The directory part of a path ("." when there is none).
std::string DirectoryOf(const std::string& path);

}  // namespace files
