// SPDX-License-Identifier: MIT
#include "tests/lptcheck/lptcheck_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>

#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"
#include "tests/support/snapshot.h"

namespace lptcheck_test {
namespace {

// The shared JSON reader takes integers only: a temperature in degrees is
// read as its text.
std::optional<Json> ParseLine(const std::string& line) {
  // One space after the colon is part of the pattern: "celsius": 23.5 becomes "celsius": "23.5",
  // while a value written without that space would reach the reader unquoted.
  static const std::regex kCelsius("\"celsius\": (-?[0-9.]+)");
  return testsupport::JsonReader::Parse(std::regex_replace(line, kCelsius, "\"celsius\": \"$1\""));
}

}  // namespace

Lptcheck RunLptcheck(const std::vector<std::string>& args) {
  testsupport::PipeSession::Options o;
  o.args = args;
  testsupport::PipeSession p(testsupport::BinaryPath("lptcheck"), o);
  p.CloseInput();
  Lptcheck out;
  // Waiting for the exit comes before the output is read; a run ended by a signal is reported as
  // -1.
  const int status = p.WaitExit(kWait);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  out.errors = p.Errors();
  const bool json_lines = std::find(args.begin(), args.end(), "--json") != args.end();
  std::istringstream in(p.Output());
  for (std::string line; std::getline(in, line);) {
    out.lines.push_back(line);
    if (!json_lines) continue;
    const auto json = ParseLine(line);
    // A line that does not parse fails the calling test but the loop goes on, so events can end up
    // shorter than lines.
    EXPECT_TRUE(json) << "not JSON: " << line;
    if (json) out.events.push_back(*json);
  }
  return out;
}

std::string Text(const Json& j) {
  return testsupport::Codes(j.text);
}

// The pointers lead into r.events, so r must outlive them and its events must not change
// meanwhile; a temporary would leave them dangling.
std::vector<const Json*> Of(const Lptcheck& r, const std::string& event) {
  std::vector<const Json*> out;
  for (const Json& j : r.events) {
    if (Text(j["event"]) == event) out.push_back(&j);
  }
  return out;
}

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  // The two usual directories stand in only when PATH is unset; the first directory holding the
  // program wins.
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

}  // namespace lptcheck_test
