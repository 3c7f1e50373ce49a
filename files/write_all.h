// SPDX-License-Identifier: MIT
// The two ways bytes go to a descriptor: all of them, waiting as long as
// the descriptor needs (a file), or what it takes now, never waiting (a
// terminal or a pipe that must not hold the program up).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace files {

// Writes all of bytes, going on after EINTR and short writes. "" on
// success, else the system's reason. A write past the file-size limit
// (ulimit -f) fails with "File too large" rather than ending the program by
// SIGXFSZ. give_up, when given, is asked after each EINTR: true stops the
// write there with the reason "Interrupted system call".
std::string WriteAll(int fd, std::string_view bytes, bool (*give_up)() = nullptr);

// What a write that never waits got out.
struct Written {
  std::size_t count = 0;  // bytes written, from the front
  int error = 0;          // why it stopped short: EAGAIN (takes no more now) or another errno
};

// Writes what fd takes now (fd is non-blocking), going on after EINTR and
// short writes, the file-size limit held off as WriteAll holds it.
Written WriteWithoutWaiting(int fd, std::string_view bytes);

}  // namespace files
