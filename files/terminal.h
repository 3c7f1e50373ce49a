// SPDX-License-Identifier: MIT
// Terminals written without waiting. O_NONBLOCK on a descriptor the shell
// shares (descriptor 1) would change the open file description the shell
// and the other programs of the terminal use; a private open of the same
// terminal, through /proc/self/fd, carries its own flags instead.
#pragma once

#include <string>

#include "files/output_file.h"

namespace files {

// A second, non-blocking, close-on-exec open of what descriptor fd is (a
// terminal, a pipe, a fifo), through /proc/self/fd, checked to be the same
// (device and inode); -1 when it cannot be had (a pipe whose reader went
// away, no /proc).
int ReopenNonBlocking(int fd);

// A second, non-blocking, close-on-exec open of the terminal on descriptor
// fd (not made the controlling terminal). -1 when fd is no terminal or the
// open does not give the same device (no /proc).
int ReopenTerminalNonBlocking(int fd);

// The terminal device at path opened for writing (not as the controlling
// terminal), blocking; its reason when it is not a terminal: "not a
// terminal (a fifo)". The path must be a safe one (held_path.h), and what
// it names is looked at before it is opened: nothing but a character
// device is opened at all.
OpenedFile OpenTerminalForWriting(const std::string& path);

}  // namespace files
