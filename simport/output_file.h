// SPDX-License-Identifier: MIT
// The files the simulated add-on writes for the user besides the EEPROM: the
// waveform (LPTSIM_TRACE), the snapshot (LPTSIM_DUMP) and the panel's
// terminal (LPTSIM_VIEW). Each is opened here, and only here, so that none
// of them blocks, follows a link planted in its place or writes anything but
// what it names:
//   - every open is non-blocking (a fifo with no reader fails at once), and
//     what was opened is checked before it is used;
//   - the waveform and the snapshot must be regular files or new ones; a
//     symbolic link is never followed (O_NOFOLLOW) and a new file is made
//     with O_EXCL and mode 0666 less the user's umask;
//   - the snapshot replaces its file whole or not at all: it is written to
//     a temporary file in the same directory, which is then renamed over it;
//   - the panel's device must be a terminal.
// Failures come back as the reason, one line for the user ("not a regular
// file (a fifo)", "a symbolic link, not followed", or the system's words).
#pragma once

#include <cstddef>
#include <string>

namespace simport {

struct OpenedFile {
  int fd = -1;        // >= 0 when opened, blocking again, close-on-exec
  std::string error;  // why not, when fd < 0
};

// path opened for writing from its start: an existing regular file,
// truncated, or a new one.
OpenedFile OpenRegularFileForWriting(const std::string& path);

// "" when path may be replaced by ReplaceFile (it is missing or a regular
// file), else why not.
std::string CheckReplaceable(const std::string& path);

// Puts bytes in path, complete or not at all. "" on success, else why not
// (the file is then as it was).
std::string ReplaceFile(const std::string& path, const std::string& bytes);

// A terminal device opened for writing (not as the controlling terminal).
OpenedFile OpenTerminalForWriting(const std::string& path);

// Writes all n bytes, going on after EINTR and short writes. "" on
// success, else the system's reason. A write past the file-size limit
// fails with "File too large" rather than ending the program by SIGXFSZ.
std::string WriteAll(int fd, const char* data, std::size_t n);

}  // namespace simport
