// SPDX-License-Identifier: MIT
#include "tests/support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef LPTDEMO_BIN_DIR
#error "LPTDEMO_BIN_DIR must name the directory of the built programs"
#endif

namespace testsupport {

// Runs a program as the child of a pseudo-terminal and keeps what it writes twice, as raw bytes
// and as a Screen. The constructor forks and leaves the master end non-blocking; from then on
// ReadSome is the one place that takes output from it, and typing, waiting, pumping and draining
// all go through it. Nothing reads in the background, so the output and the screen move on only
// while one of those calls runs. The search mark is an offset into the raw output, so the two are
// reset together.
std::string BinaryPath(const std::string& name) {
  return std::string(LPTDEMO_BIN_DIR) + "/" + name;
}

PtySession::PtySession(const std::string& program, const Options& options)
    : screen_(options.rows, options.cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.cols);
  // Prepare everything the child needs before forking.
  std::vector<std::string> argv_store;
  argv_store.push_back(program);
  for (const auto& a : options.args) argv_store.push_back(a);
  std::vector<char*> argv;
  // These pointers go into the strings of argv_store, so it must be complete by now: a later
  // push_back could move the strings and leave argv dangling.
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);
  // An xterm unless the test names the terminal ("TERM=vt52") or unsets it
  // ("TERM", which putenv takes as removing it).
  std::vector<std::string> env_store;
  // Only "TERM" itself or the prefix "TERM=" counts, so an entry such as "TERMINFO=/x" still gets
  // the xterm default.
  bool term_given = false;
  for (const auto& e : options.env)
    term_given = term_given || e == "TERM" || e.starts_with("TERM=");
  if (!term_given) env_store.push_back("TERM=xterm");
  env_store.insert(env_store.end(), options.env.begin(), options.env.end());

  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) {
    std::perror("forkpty");
    std::abort();
  }
  if (pid_ == 0) {
    // putenv keeps the pointer instead of copying, so env_store has to stay alive until execv has
    // taken the environment.
    for (auto& e : env_store) putenv(e.data());
    execv(argv[0], argv.data());
    std::perror(argv[0]);
    // _exit skips the exit handlers and stdio buffers inherited from the test process, which would
    // otherwise run or be flushed a second time here.
    _exit(127);
  }
  // With a blocking master, the write in Type could stall on a full input queue while the child
  // itself waits for its output to be read.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  if (!exited_ && pid_ > 0) {
    // Skipped once WaitExit has reaped the child, because the kernel may then give the same pid to
    // another process. The waitpid after the kill keeps a zombie from being left behind.
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  if (master_ >= 0) close(master_);
}

void PtySession::Resize(int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &ws);  // the kernel signals SIGWINCH to the program
  screen_.Resize(rows, cols);
}

void PtySession::Type(const std::string& keys) {
  std::size_t done = 0;
  while (done < keys.size()) {
    ssize_t n = write(master_, keys.data() + done, keys.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else {
      ReadSome(5);  // drain output so the child is not blocked writing
    }
  }
}

bool PtySession::ReadSome(int timeout_ms) {
  pollfd pfd{master_, POLLIN, 0};
  if (poll(&pfd, 1, timeout_ms) <= 0) return false;
  char buf[4096];
  ssize_t n = read(master_, buf, sizeof buf);
  // Covers end of file as well as the error Linux reports once the program's side is closed. False
  // therefore means only that no bytes came this time.
  if (n <= 0) return false;
  std::string chunk(buf, static_cast<std::size_t>(n));
  output_ += chunk;
  screen_.Feed(chunk);
  return true;
}

bool PtySession::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Searching the whole of output_ from mark_ each round finds text that was split between two
    // reads. It also comes before the deadline check, so text already gathered is found even with
    // a zero timeout.
    std::size_t at = output_.find(text, mark_);
    if (at != std::string::npos) {
      // With output "ab> cd> ", a first wait for "> " matches at 2 and sets the mark to 4; a
      // second one matches at 6, not at 2 again.
      mark_ = at + text.size();
      return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    ReadSome(static_cast<int>(std::min<long long>(left.count(), 50)));
  }
}

void PtySession::Pump(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) ReadSome(10);
}

void PtySession::Drain(std::chrono::milliseconds duration) {
  Pump(duration);
  output_.clear();
  mark_ = 0;
}

int PtySession::WaitExit(std::chrono::milliseconds timeout) {
  if (exited_) return status_;
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    // A child blocked on writing to a full terminal would never exit, so its output is emptied
    // before asking whether it has ended.
    while (ReadSome(0)) {
    }
    pid_t r = waitpid(pid_, &status_, WNOHANG);
    if (r == pid_) {
      exited_ = true;
      // The last output may still be queued in the terminal when the child is reaped; reading
      // until 20 ms pass without any brings it into output_ and the screen.
      while (ReadSome(20)) {
      }
      return status_;
    }
    ReadSome(10);
  }
  return -1;
}

std::string PtySession::SttySettings() const {
  termios t{};
  if (tcgetattr(master_, &t) != 0) return "tcgetattr failed";
  char buf[512];
  int len = std::snprintf(buf, sizeof buf, "%x:%x:%x:%x", static_cast<unsigned>(t.c_iflag),
                          static_cast<unsigned>(t.c_oflag), static_cast<unsigned>(t.c_cflag),
                          static_cast<unsigned>(t.c_lflag));
  std::string s(buf, static_cast<std::size_t>(len));
  for (unsigned char c : t.c_cc) {
    std::snprintf(buf, sizeof buf, ":%x", c);
    s += buf;
  }
  return s;
}

void PtySession::SendSignal(int sig) {
  kill(pid_, sig);
}

}  // namespace testsupport
