// SPDX-License-Identifier: MIT
#include "host/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace host {

void OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open takes the lowest free number, which is fd itself.
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

namespace {

// Priority 101, the first one free for programs: before every static
// object of normal priority, the console's and the backends' included.
__attribute__((constructor(101))) void OpenBeforeAnythingElse() {
  OpenClosedStandardDescriptors();
}

}  // namespace

}  // namespace host
