// Running a real program over a preloaded fake of a kernel device
// (tests/support/ppdev_fake, tests/support/gpio_fake), and reading the log
// such a fake keeps.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/param_name.h"
#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"

namespace e2e_fake {

// The settings that preload `library`. Under the sanitizers the preloaded
// library comes before the sanitizer's runtime, which it must be told to
// accept.
inline std::vector<std::string> PreloadEnvironment(const std::string& library) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {"LD_PRELOAD=" + library, std::string("ASAN_OPTIONS=") +
                                       (asan && *asan ? std::string(asan) + ":" : "") +
                                       "verify_asan_link_order=0"};
}

// The time after '@' in the log line that starts with `prefix`, or -1.
inline long LoggedTime(const std::string& log, const std::string& prefix) {
  const auto at = log.find(prefix);
  if (at == std::string::npos) return -1;
  const auto t = log.find('@', at);
  return t == std::string::npos ? -1 : std::stol(log.substr(t + 1));
}

// A run the program is expected to refuse at its start: no terminal,
// standard input on /dev/null; a hang ends after a generous time with a wait
// status that is not an exit.
struct RefusedRun {
  int status = -1;
  std::string out, err;
};
inline RefusedRun RunWithoutTerminal(const char* program, const std::vector<std::string>& args,
                                     const std::vector<std::string>& env) {
  RefusedRun run;
  const int null = open("/dev/null", O_RDONLY);
  if (null < 0) return run;
  testsupport::PipeSession r(testsupport::BinaryPath(program), {args, env, null});
  close(null);
  run.status = r.WaitExit(std::chrono::seconds(60));
  run.out = r.Output();
  run.err = r.Errors();
  return run;
}

// A test name from the program and the case: "marquee_claim_sleeps".
inline std::string CaseName(const char* program, const char* what) {
  return std::string(program) + "_" + testsupport::ParamName(what);
}

}  // namespace e2e_fake
