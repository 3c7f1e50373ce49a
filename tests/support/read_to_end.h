// SPDX-License-Identifier: MIT
// What a child process wrote into a pipe, for tests that run the code under
// test in a child of their own.
#pragma once

#include <unistd.h>

#include <string>

namespace testsupport {

// Everything readable from fd until end of file (every writer closed it),
// then closes fd.
inline std::string ReadToEnd(int fd) {
  std::string s;
  char buf[1024];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
  close(fd);
  return s;
}

}  // namespace testsupport
