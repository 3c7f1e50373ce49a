// SPDX-License-Identifier: MIT
// Files opened for writing so that no open blocks, follows a link planted
// in the file's place or writes anything but what it names: the path must
// be a safe one (held_path.h) and the file is opened in its held
// directory; every open is non-blocking (a fifo with no reader fails at
// once), and what was opened is checked before it is used; a regular file
// or a new one only, a symbolic link in its place never followed, a new
// file made with O_EXCL and mode 0666 less the user's umask. Root writes no
// file of another user's in place: it makes a new one of its own. Failures come back as one line
// for the user ("not a regular file (a fifo)", "a symbolic link, not followed", or the system's
// words).
#pragma once

#include <sys/types.h>

#include <string>

namespace files {

struct OpenedFile {
  int fd = -1;        // >= 0 when opened, blocking again, close-on-exec
  std::string error;  // why not, when fd < 0
};

// path opened for writing from its start: an existing regular file,
// truncated, or a new one.
OpenedFile OpenRegularFileForWriting(const std::string& path);

// "" when path is missing or a regular file (one that may be replaced
// whole), else why not.
std::string CheckReplaceable(const std::string& path);

// What a file that is not regular is, for the reason the user reads ("a
// fifo").
const char* KindOf(mode_t mode);

// Clears O_NONBLOCK on fd once what it is has been checked.
void StopNonBlocking(int fd);

// The process's umask, read without leaving it changed (the programs have
// one thread).
mode_t UserUmask();

}  // namespace files
