// SPDX-License-Identifier: MIT
// A file's place as a held directory and a name: a path resolved once,
// component by component, into an open descriptor of the directory that
// holds the file. Everything done to the file afterwards (reading it,
// creating a temporary beside it, renaming that over it) goes through that
// descriptor, so a directory on the way that is swapped for a link (to a
// directory of someone else's) after the resolution changes nothing.
//
// The walk is a safe path's, as OpenSSH and sudo check theirs: every
// directory on the path as resolved (the working directory's own for a
// relative path, and those a symbolic link leads through) must be owned by
// root or by the caller and writable by nobody else; the one exception is a
// sticky directory others may write (/tmp), whose next component (a
// directory, a link, the file) must then be root's or the caller's, since
// in a sticky directory only they may remove or rename it. Anything else is
// refused with one line naming the directory and its owner. A path that
// another user controls could otherwise be swapped, at any moment, for one
// that leads where the caller may write and that user may not: the
// kernel's own rules do not protect root from that.
//
// Each directory is opened with O_PATH | O_DIRECTORY | O_NOFOLLOW from the
// one before it, so that a directory that may only be searched (0711) is
// walked as the kernel walks it. A symbolic link that passes the rule is
// followed as the kernel would follow it, within the kernel's limit of 40.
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
  HeldDirectory dir;  // the directory that holds the file (O_PATH); fd() < 0 when not resolved
  std::string name;   // the file's name in it (the file itself may be missing)
  std::string shown;  // the file's path as resolved, for messages
  std::string error;  // why it could not be resolved, when dir.fd() < 0
  // The walk met a directory that does not exist (nothing was created), or
  // a file in a directory's place.
  bool missing_directory = false;
  // The path was refused by the rule above (error says where and whose).
  bool unsafe = false;
  // The file's name was reached through a symbolic link at the path's end
  // (the link stays where it is; the file it names is the one meant).
  bool via_link = false;
};

// Resolves path (relative to the working directory unless absolute). With
// make_directories, missing directories are created with mode 0700 (then set
// to exactly 0700, whatever the umask, so that later runs can use them).
// The file itself, when it is there, is held to the rule as the last
// component: in a sticky directory others may write, it must be root's or
// the caller's.
HeldPath HoldPath(const std::string& path, bool make_directories);

// The held directory opened for reading (listing, syncing): a descriptor
// to close, or -1 with errno set (a directory that may only be searched).
int OpenForReading(const HeldDirectory& dir);

// True when a and b name the same file: the same device and inode (a
// link followed as the walk follows it), or, for a file not made yet, the
// same name in the same directory.
bool SameFile(const std::string& a, const std::string& b);

// The directory part of a path ("." when there is none).
std::string DirectoryOf(const std::string& path);

}  // namespace files
