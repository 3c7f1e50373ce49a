// SPDX-License-Identifier: MIT
// A case whose end is the process's own (an exit hook, a signal, exit()):
// run in a forked child, with what it writes on one descriptor read back.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace testsupport {

// Forks; the child runs body(fd) with fd the writing end of a pipe and then
// _exit(0) if body returns. What the child wrote to fd, and its wait status
// in *status.
template <typename Body>
std::string RunInChild(Body body, int* status) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    body(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  waitpid(pid, status, 0);
  return text;
}

}  // namespace testsupport
