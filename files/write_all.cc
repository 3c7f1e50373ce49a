// SPDX-License-Identifier: MIT
#include "files/write_all.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace files {
namespace {

// A write past the file-size limit raises SIGXFSZ, whose default would end
// the program: held off for the write, so that the write fails with EFBIG
// instead. One raised meanwhile is taken off again, as the write's own.
class FileSizeSignalHeld {
 public:
  FileSizeSignalHeld() {
    sigemptyset(&size_only_);
    sigaddset(&size_only_, SIGXFSZ);
    sigprocmask(SIG_BLOCK, &size_only_, &before_);
  }
  ~FileSizeSignalHeld() {
    const int saved_errno = errno;
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1 &&
        sigismember(&before_, SIGXFSZ) == 0) {
      const timespec no_wait{};
      sigtimedwait(&size_only_, nullptr, &no_wait);
    }
    sigprocmask(SIG_SETMASK, &before_, nullptr);
    errno = saved_errno;
  }
  FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
  FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

 private:
  sigset_t size_only_, before_;
};

// The one loop: writes until done, or until a write fails with something
// other than EINTR (or give_up says so after one).
Written WriteLoop(int fd, std::string_view bytes, bool (*give_up)()) {
  const FileSizeSignalHeld held;
  Written out;
  while (out.count < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + out.count, bytes.size() - out.count);
    if (wrote < 0 && errno == EINTR) {
      if (give_up != nullptr && give_up()) {
        out.error = EINTR;
        break;
      }
      continue;
    }
    if (wrote <= 0) {
      out.error = wrote < 0 ? errno : EIO;
      break;
    }
    out.count += static_cast<std::size_t>(wrote);
  }
  return out;
}

}  // namespace

std::string WriteAll(int fd, std::string_view bytes, bool (*give_up)()) {
  const Written w = WriteLoop(fd, bytes, give_up);
  return w.error == 0 ? "" : std::strerror(w.error);
}

Written WriteWithoutWaiting(int fd, std::string_view bytes) {
  return WriteLoop(fd, bytes, nullptr);
}

}  // namespace files
