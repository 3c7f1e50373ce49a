// SPDX-License-Identifier: MIT
// lptcheck: checks a logic analyser's capture of the add-on's wires against
// the same HD44780 and DS1620 models and rules that the simulator uses, and
// says what the wires carried (see man/lptcheck.1).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/about.h"
#include "lptcheck/check.h"
#include "lptcheck/options.h"

namespace {

// Standard output written out to the end, or one line on standard error
// saying why not (a full disk, a closed pipe): a report cut short is no
// report, whatever the capture held.
bool Flushed() {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "lptcheck: standard output: %s\n",
               errno != 0 ? std::strerror(errno) : "write error");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  lptcheck::Options options;
  const std::string problem = lptcheck::ParseOptions(argc, argv, &options);
  if (!problem.empty()) {
    std::fprintf(stderr, "lptcheck: %s (lptcheck --help for the usage)\n", problem.c_str());
    return lptcheck::kExitUnreadable;
  }
  if (options.help) {
    std::fputs(lptcheck::kUsage, stdout);
    host::PrintHelpEnding(stdout);
    return Flushed() ? 0 : lptcheck::kExitNotWritten;
  }
  if (options.version) {
    host::PrintVersion(stdout, "lptcheck");
    return Flushed() ? 0 : lptcheck::kExitNotWritten;
  }
  int fd = 0;
  if (options.file != "-") {
    fd = open(options.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "lptcheck: %s: %s\n", options.file.c_str(), std::strerror(errno));
      return lptcheck::kExitUnreadable;
    }
  }
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  const int status = lptcheck::Check(fd, options, stdout, stderr);
  if (fd != 0) close(fd);
  return status;
}
