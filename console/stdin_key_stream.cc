// SPDX-License-Identifier: MIT
// Standard input as the console's byte stream.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "console/key_stream.h"
#include "console/terminal_mode.h"
#include "host/clock.h"
#include "host/ending_signals.h"
#include "host/idle_wait.h"

namespace console {
namespace {

class StdinKeyStream : public KeyStream {
 public:
  long Read(unsigned char* buf, std::size_t n, int wait_ms) override {
    if (ended_) return -1;
    // poll waits in real time, also when the tests run the virtual clock.
    const std::uint64_t deadline =
        wait_ms > 0 ? host::MonotonicMillis() + static_cast<std::uint64_t>(wait_ms) : 0;
    for (;;) {
      int timeout = wait_ms;
      if (wait_ms > 0) {
        const std::uint64_t now = host::MonotonicMillis();
        timeout = now < deadline ? static_cast<int>(deadline - now) : 0;
      }
      // The idle work may ask to be done again before the wait is over.
      const int again =
          timeout != 0 ? host::AnnounceIdleWait(timeout < 0 ? host::kUntilInput : timeout) : -1;
      const int poll_timeout = again >= 0 && (timeout < 0 || again < timeout) ? again : timeout;
      // An ending signal during the wait ends the program from here.
      pollfd pfd{STDIN_FILENO, POLLIN, 0};
      const int ready = host::PollUnlessEnding(&pfd, 1, poll_timeout);
      if (ready < 0 && errno != EINTR) return End();
      if (ready <= 0) {
        if (timeout == 0) return 0;
        continue;  // interrupted: wait out the rest
      }
      const ssize_t got = read(STDIN_FILENO, buf, n);
      if (got > 0) return static_cast<long>(got);
      if (got == 0) return End();
      if (errno != EINTR && errno != EAGAIN) return End();
      if (timeout == 0) return 0;
    }
  }

  void SetLineMode(bool on) override {
    if (on) {
      TerminalLineMode();
    } else {
      TerminalKeyMode();
    }
  }

  bool IsTerminal() const override { return StdinIsTerminal(); }

 private:
  long End() {
    // A terminal that hangs up sends SIGHUP as well: that is the ending.
    host::EndIfSignalled();
    ended_ = true;
    return -1;
  }

  bool ended_ = false;
};

}  // namespace

std::unique_ptr<KeyStream> MakeStdinKeyStream() {
  return std::make_unique<StdinKeyStream>();
}

}  // namespace console
