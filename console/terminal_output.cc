// SPDX-License-Identifier: MIT
// Standard output on a terminal, written without waiting past an ending.
#include "console/terminal_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/terminal.h"
#include "files/write_all.h"
#include "host/ending_signals.h"

namespace console {
namespace {

struct TerminalOutput {
  int fd = -1;     // the terminal's own open, non-blocking
  dev_t rdev = 0;  // the terminal's device
  ino_t ino = 0;
};

TerminalOutput g_out;

// The screen's text since the last clear, while it is known.
std::string g_screen_text;
bool g_screen_text_known = false;

void Kept(const char* data, std::size_t n) {
  if (!g_screen_text_known) return;
  if (g_screen_text.size() + n > kKeptScreenText) {
    g_screen_text_known = false;
    g_screen_text.clear();
    return;
  }
  g_screen_text.append(data, n);
}

// Descriptor 1 is still the terminal opened again (not pointed elsewhere).
bool StillTheTerminal() {
  struct stat st {};
  return fstat(STDOUT_FILENO, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == g_out.rdev &&
         st.st_ino == g_out.ino;
}

// A stream's write function says a failure with 0 (errno set), never with a
// negative count: stdio would take that for bytes written and call again.
ssize_t WriteStandardOutput(void*, const char* data, size_t n) {
  if (!StillTheTerminal()) {
    g_screen_text_known = false;
    const ssize_t wrote = write(STDOUT_FILENO, data, n);
    return wrote < 0 ? 0 : wrote;
  }
  for (;;) {
    const files::Written wrote = files::WriteWithoutWaiting(g_out.fd, {data, n});
    if (wrote.count > 0) {
      Kept(data, wrote.count);
      return static_cast<ssize_t>(wrote.count);
    }
    host::EndIfSignalled();
    errno = wrote.error;
    if (wrote.error != EAGAIN) return 0;
    // The terminal takes nothing now. While ending, nobody waits for it.
    if (host::EndingSignal() != 0) return 0;
    pollfd pfd{g_out.fd, POLLOUT, 0};
    if (host::PollUnlessEnding(&pfd, 1, -1) < 0 && errno != EINTR) return 0;
  }
}

int CloseStandardOutput(void*) {
  return close(g_out.fd);
}

}  // namespace

void UseTerminalOutput() {
  if (isatty(STDOUT_FILENO) != 1) return;
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  struct stat out {};
  if (fstat(STDOUT_FILENO, &out) != 0) return;
  const int fd = files::ReopenTerminalNonBlocking(STDOUT_FILENO);
  if (fd < 0) return;
  const cookie_io_functions_t io{nullptr, WriteStandardOutput, nullptr, CloseStandardOutput};
  FILE* stream = fopencookie(nullptr, "w", io);
  if (stream == nullptr) {
    close(fd);
    return;
  }
  g_out = {fd, out.st_rdev, out.st_ino};
  std::setvbuf(stream, nullptr, _IONBF, 0);
  stdout = stream;
}

void TerminalCleared() {
  g_screen_text.clear();
  g_screen_text_known = g_out.fd >= 0 && StillTheTerminal();
}

const std::string* TerminalTextSinceClear() {
  return g_screen_text_known ? &g_screen_text : nullptr;
}

}  // namespace console
