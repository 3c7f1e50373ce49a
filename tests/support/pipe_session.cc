// SPDX-License-Identifier: MIT
#include "tests/support/pipe_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// The inherited environment with `mine` in place of the names it sets.
std::vector<std::string> Environment(const std::vector<std::string>& mine) {
  std::vector<std::string> env = mine;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string prefix = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& m : mine)
      replaced = replaced || m.compare(0, prefix.size(), prefix) == 0;
    if (!replaced) env.push_back(entry);
  }
  return env;
}

int MillisecondsLeft(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

}  // namespace

PipeSession::PipeSession(const std::string& program, const Options& options) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> argv_store{program};
  argv_store.insert(argv_store.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env_store = Environment(options.env);
  std::vector<char*> argv, envp;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Close-on-exec, so that the program holds none of the test's ends: the
  // input pipe must read its end once the test closes it.
  int in[2] = {-1, -1}, out[2], err[2];
  if ((options.input < 0 && pipe2(in, O_CLOEXEC) != 0) || pipe2(out, O_CLOEXEC) != 0 ||
      pipe2(err, O_CLOEXEC) != 0) {
    std::perror("pipe2");
    std::abort();
  }
  const int child_input = options.input >= 0 ? options.input : in[0];
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ < 0) {
    std::perror("fork");
    std::abort();
  }
  if (pid_ == 0) {
    dup2(child_input, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    std::perror(argv[0]);
    _exit(127);
  }
  if (options.input < 0) {
    close(in[0]);
    input_ = in[1];
  }
  close(out[1]);
  close(err[1]);
  fds_[0] = out[0];
  fds_[1] = err[0];
}

PipeSession::~PipeSession() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  CloseInput();
  for (int fd : fds_) {
    if (fd >= 0) close(fd);
  }
}

void PipeSession::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

bool PipeSession::ReadSome(int timeout_ms) {
  pollfd p[2] = {{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}};  // a closed one (-1) is skipped
  if (poll(p, 2, timeout_ms) <= 0) return false;
  for (int i = 0; i < 2; ++i) {
    if (p[i].fd < 0 || p[i].revents == 0) continue;
    char buf[4096];
    const ssize_t n = read(fds_[i], buf, sizeof buf);
    if (n > 0) {
      (i == 0 ? out_ : err_).append(buf, static_cast<std::size_t>(n));
    } else {
      close(fds_[i]);  // the end of that output
      fds_[i] = -1;
    }
  }
  return true;
}

bool PipeSession::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (out_.find(text) == std::string::npos) {
    if (fds_[0] < 0 || Clock::now() >= end) return false;
    ReadSome(std::min(MillisecondsLeft(end), 50));
  }
  return true;
}

int PipeSession::WaitExit(std::chrono::milliseconds timeout) {
  if (exited_) return status_;
  const auto end = Clock::now() + timeout;
  for (;;) {
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
      exited_ = true;
      // The rest of its output, to the end; a pipe that something else still
      // holds open is read only while bytes keep coming.
      while ((fds_[0] >= 0 || fds_[1] >= 0) && ReadSome(200)) {
      }
      return status_;
    }
    if (Clock::now() >= end) return -1;
    ReadSome(10);
  }
}

void PipeSession::SendSignal(int sig) {
  kill(pid_, sig);
}

Finished RunToEnd(const std::string& binary, const PipeSession::Options& options,
                  std::chrono::milliseconds limit) {
  PipeSession p(binary, options);
  p.CloseInput();
  const int ws = p.WaitExit(limit);
  Finished r;
  if (ws != -1 && WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
  r.out = p.Output();
  r.err = p.Errors();
  return r;
}

}  // namespace testsupport
