// SPDX-License-Identifier: MIT
#include "files/line_output.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/write_all.h"

namespace files {
namespace {

// A non-blocking open of the pipe, fifo or terminal on fd, the same one
// (device and inode), or -1.
int OpenAgain(int fd, const struct stat& was) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int again = open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (again < 0) return -1;
  struct stat got {};
  if (fstat(again, &got) != 0 || got.st_dev != was.st_dev || got.st_ino != was.st_ino ||
      got.st_rdev != was.st_rdev) {
    close(again);
    return -1;
  }
  return again;
}

}  // namespace

LineOutput::LineOutput(int fd) : fd_(fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return;
  if (S_ISSOCK(st.st_mode)) {
    socket_ = true;
  } else if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
    const int again = OpenAgain(fd, st);
    if (again >= 0) {
      fd_ = again;
      own_ = true;
    }
  }
}

LineOutput::~LineOutput() {
  if (own_) close(fd_);
}

std::size_t LineOutput::Send(std::string_view bytes) {
  if (socket_) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n =
          send(fd_, bytes.data() + done, bytes.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? errno : EIO;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    return done;
  }
  const Written w = WriteWithoutWaiting(fd_, bytes);
  error_ = w.error;
  return w.count;
}

LineOutput::Outcome LineOutput::Write(std::string_view line) {
  error_ = 0;
  if (!rest_.empty()) {
    rest_.erase(0, Send(rest_));
    if (!rest_.empty() && error_ != EAGAIN) rest_.clear();
    if (!rest_.empty()) return Outcome::kDropped;
    if (error_ != 0) return Outcome::kFailed;
  }
  const std::size_t done = Send(line);
  if (done == line.size()) return Outcome::kWritten;
  if (error_ != EAGAIN) return Outcome::kFailed;
  if (done == 0) return Outcome::kDropped;
  rest_ = line.substr(done);  // a terminal took part of the line
  return Outcome::kWritten;
}

}  // namespace files
