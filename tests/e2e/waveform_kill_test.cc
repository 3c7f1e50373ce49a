// SPDX-License-Identifier: MIT
// kill -9 at random moments of a scrolling marquee with the waveform on:
// what the file holds is a valid VCD up to its last complete line, and it
// reaches to within about a second of the kill.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// The last time stamp of the VCD in text, checked up to its last complete
// line: the header's declarations up to $enddefinitions, then only time
// stamps that never go back, value changes of the twelve wires ('!' to
// ',') and of the data vector ('-', eight bits), the $dumpvars block and a
// $comment. -1 with *why on the first line
// that is none of them.
long long LastTime(const std::string& text, std::string* why) {
  const std::string complete = text.substr(0, text.rfind('\n') + 1);
  std::istringstream lines(complete);
  std::string line;
  bool header = true;
  long long last = -1;
  int n = 0;
  while (std::getline(lines, line)) {
    ++n;
    const bool declaration =
        line.front() == '$' && line.size() > 4 && line.compare(line.size() - 4, 4, "$end") == 0;
    if (header) {
      if (!declaration) {
        *why = "line " + std::to_string(n) + " in the header: " + line;
        return -1;
      }
      if (line == "$enddefinitions $end") header = false;
      continue;
    }
    if (line[0] == '#' && line.size() > 1 &&
        line.find_first_not_of("0123456789", 1) == std::string::npos) {
      const long long t = std::stoll(line.substr(1));
      if (t < last) {
        *why = "time goes back at line " + std::to_string(n);
        return -1;
      }
      last = t;
    } else if (line.size() == 2 && (line[0] == '0' || line[0] == '1') && line[1] >= '!' &&
               line[1] <= ',') {
    } else if (line.size() == 11 && line[0] == 'b' && line.find_first_not_of("01", 1) == 9 &&
               line.compare(9, 2, " -") == 0) {
    } else if (line == "$dumpvars" || line == "$end" ||
               (declaration && line.rfind("$comment", 0) == 0)) {
    } else {
      *why = "line " + std::to_string(n) + ": " + line;
      return -1;
    }
  }
  if (header) *why = "no $enddefinitions";
  return header ? -1 : last;
}

TEST(WaveformKill, ValidPrefixWithinASecondOfTheKill) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> moment_ms(500, 3000);
  for (int run = 0; run < 3; ++run) {
    const int after_ms = moment_ms(random);
    SCOPED_TRACE("killed " + std::to_string(after_ms) + " ms into the scrolling");
    testsupport::TempDir dir;
    const std::string trace = dir.File("pins.vcd");
    int input[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    testsupport::PipeSession::Options o;
    o.env = {"LPT_BACKEND=sim", "LPTSIM_EEPROM=none", "LPTSIM_VIEW=none", "LPTSIM_TRACE=" + trace};
    o.input = input[0];
    const auto started = std::chrono::steady_clock::now();
    testsupport::PipeSession s(testsupport::BinaryPath("marquee"), o);
    close(input[0]);
    ASSERT_TRUE(s.WaitFor("Choice", 30s)) << s.Errors();
    ASSERT_EQ(write(input[1], "2", 1), 1);  // scroll left
    std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
    const auto killed = std::chrono::steady_clock::now();
    s.SendSignal(SIGKILL);
    const int status = s.WaitExit(30s);
    close(input[1]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    std::string why;
    const long long last_us = LastTime(testsupport::ReadFile(trace), &why);
    ASSERT_GE(last_us, 0) << why;
    // The waveform's time counts from the program's start, a little after
    // `started`: the kill came at most this long after it.
    const long long kill_us =
        std::chrono::duration_cast<std::chrono::microseconds>(killed - started).count();
    EXPECT_LE(last_us, kill_us);
    EXPECT_GE(last_us, kill_us - 1200000) << "more than about a second lost";
  }
}

}  // namespace
