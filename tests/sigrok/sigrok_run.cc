// SPDX-License-Identifier: MIT
#include "tests/sigrok/sigrok_run.h"

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <sstream>

#include "tests/lptcheck/lptcheck_run.h"
#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"

namespace sigrok_test {

using testsupport::PipeSession;

std::string SigrokCli() {
  return lptcheck_test::FindOnPath("sigrok-cli");
}

Decoded RunDecoder(const std::string& vcd, const std::string& decoder,
                   const std::string& annotations, const std::string& input) {
  PipeSession::Options o;
  o.args = {"-I", input, "-i", vcd, "-P", decoder, "-A", annotations};
  // The decoders of this tree; Python writes no byte code into it.
  o.env = {"SIGROKDECODE_DIR=" LPTDEMO_SIGROK_DECODERS, "PYTHONDONTWRITEBYTECODE=1"};
  PipeSession p(SigrokCli(), o);
  p.CloseInput();
  const int status = p.WaitExit(std::chrono::seconds(120));
  Decoded out;
  out.errors = p.Errors();
  // Debian 12's libsigrokdecode aborts as Python 3.11 shuts down after a
  // decoder has run, its output complete ("Fatal Python error:
  // bool_dealloc"); that ending is the library's, not the decoder's.
  const bool finalizer_abort = WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT &&
                               out.errors.find("bool_dealloc") != std::string::npos;
  out.ran = (WIFEXITED(status) && WEXITSTATUS(status) == 0) || finalizer_abort;
  // A decoder that raises is reported on standard error, the run still 0.
  if (out.errors.find("Traceback") != std::string::npos) out.ran = false;
  std::istringstream lines(p.Output());
  for (std::string line; std::getline(lines, line);) {
    const auto colon = line.find(": ");
    out.lines.push_back(colon == std::string::npos ? line : line.substr(colon + 2));
  }
  return out;
}

bool SimulatedWaveform(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, const std::string& trace,
                       std::string* errors) {
  PipeSession::Options o;
  o.args = args;
  o.env = {"LPT_BACKEND=sim",       "LPTSIM_VIEW=none",     "LPTSIM_EEPROM=none",
           "LPTSIM_TRACE=" + trace, "LPTSIM_TRACE_BUS=off", "LPTSIM_LCD=16",
           "LPTSIM_PORTS=1"};
  o.env.insert(o.env.end(), env.begin(), env.end());
  PipeSession p(testsupport::BinaryPath(program), o);
  p.CloseInput();
  const int status = p.WaitExit(std::chrono::seconds(60));
  *errors = p.Errors();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace sigrok_test
