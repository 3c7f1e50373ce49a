// SPDX-License-Identifier: MIT
#include "files/line_output.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/terminal.h"
#include "files/write_all.h"

namespace files {
// The file type picks the way of writing. When fstat or the second open fails, fd_ stays the
// caller's descriptor and own_ stays false, so the destructor leaves it open.
LineOutput::LineOutput(int fd) : fd_(fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return;
  if (S_ISSOCK(st.st_mode)) {
    socket_ = true;
  } else if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
    const int again = ReopenNonBlocking(fd);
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
  // On a socket, Send sets error_ only when it stops short. Without this reset, the EAGAIN that
  // left rest_ behind would make a fully sent rest look like a failure below.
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
  // If 4 of 10 bytes went out, the other 6 wait here for the next Write; error() stays EAGAIN
  // although the outcome is kWritten.
  rest_ = line.substr(done);  // a terminal took part of the line
  return Outcome::kWritten;
}

}  // namespace files
