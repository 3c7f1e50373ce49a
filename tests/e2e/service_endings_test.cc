// SPDX-License-Identifier: MIT
// How the service modes end when their files or their reader fail them,
// from the real binary on the simulated add-on:
//   - --set-th/--set-tl whose value did not reach the EEPROM file the user
//     named end with status 1 and the reason; a volatile chip
//     (LPTSIM_EEPROM=none) is the user's choice and ends with 0;
//   - a waveform or a snapshot naming the EEPROM file (by another path, or
//     through a link) is refused at start-up and the set-points survive;
//   - --monitor whose standard output takes nothing (a full pipe, a stopped
//     terminal) stops on SIGTERM all the same, says once that lines are
//     dropped, and leaves the LCD as key 0 does; a stop during start-up ends
//     the first conversion's wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/json_value.h"
#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"
#include "tests/support/snapshot.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using testsupport::Json;

constexpr uid_t kOther = 65533;  // a user no one is, whose files root makes by chown

class ServiceEndings : public ::testing::Test {
 public:
  std::string Eeprom() const { return dir_.File("ds1620.eeprom"); }
  std::string Dump() const { return dir_.File("dump.json"); }

  using Finished = testsupport::Finished;

  Finished Run(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    testsupport::PipeSession::Options o;
    o.args = args;
    o.env = {"LPT_BACKEND=sim", "LPTSIM_VIEW=none", "LPTSIM_TEMP=23.5"};
    o.env.insert(o.env.end(), env.begin(), env.end());
    return testsupport::RunToEnd(testsupport::BinaryPath("thermopanel"), o, 60s);
  }

  // thermopanel --monitor with standard output on `out`, standard error in
  // a file, the snapshot in Dump(); its pid.
  pid_t StartMonitor(int out, const std::string& err_path) {
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // No controlling terminal, and SIGPIPE at its default whatever this
    // process does with it (ReadyToStop watches the program set it aside).
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    std::vector<std::string> env_store = {"LPT_BACKEND=sim", "LPTSIM_VIEW=none",
                                          "LPTSIM_EEPROM=none", "LPTSIM_DUMP=" + Dump()};
    // Each pass differs from the last: every pass has a line to write.
    env_store.push_back("LPTSIM_TEMP=drift");
    std::vector<char*> envp;
    for (auto& e : env_store) envp.push_back(e.data());
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    const std::string bin = testsupport::BinaryPath("thermopanel");
    char* argv[] = {const_cast<char*>(bin.c_str()), const_cast<char*>("--monitor"), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, bin.c_str(), &actions, &attr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(in);
    close(err);
    return pid;
  }

  testsupport::TempDir dir_{"service_endings"};
};

// Whether the --monitor program `pid` takes SIGTERM as a stop request by
// now, looked for until `limit`: it ignores SIGPIPE (a reader that went away
// shows as EPIPE) right after it has taken over SIGTERM and before it starts
// the LCD and the first conversion, so an ignored SIGPIPE in
// /proc/PID/status marks it ready.
bool ReadyToStop(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  const std::string status = "/proc/" + std::to_string(pid) + "/status";
  const unsigned long long pipe_bit = 1ull << (SIGPIPE - 1);
  do {
    const std::string text = testsupport::ReadFile(status);
    const std::size_t at = text.find("\nSigIgn:");
    if (at != std::string::npos &&
        (std::strtoull(text.c_str() + at + 9, nullptr, 16) & pipe_bit) != 0) {
      return true;
    }
    std::this_thread::sleep_for(1ms);
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

// The wait status of pid within `limit`, or nullopt (it is then killed).
std::optional<int> EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  int ws = 0;
  while (std::chrono::steady_clock::now() < until) {
    if (waitpid(pid, &ws, WNOHANG) == pid) return ws;
    std::this_thread::sleep_for(20ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &ws, 0);
  return std::nullopt;
}

TEST_F(ServiceEndings, ASetPointThatDidNotReachTheNamedFileEndsWithStatusOne) {
  struct Row {
    const char* name;
    std::function<std::string(ServiceEndings&)> make;  // the LPTSIM_EEPROM value
    int status;
    const char* said;  // part of standard error
  };
  const Row rows[] = {
      {"a writable file", [](ServiceEndings& t) { return t.Eeprom(); }, 0, ""},
      {"a volatile chip", [](ServiceEndings&) { return std::string("none"); }, 0, ""},
      {"a read-only file",
       [](ServiceEndings& t) {
         t.Run({"--set-th=35"}, {"LPTSIM_EEPROM=" + t.Eeprom()});
         chmod(t.Eeprom().c_str(), 0444);
         return t.Eeprom();
       },
       1, "read-only for this user"},
      {"a file that is not this simulator's",
       [](ServiceEndings& t) {
         testsupport::WriteFileWhole(t.Eeprom(), "my notes\n");
         return t.Eeprom();
       },
       1, "not a DS1620 EEPROM file of this simulator"},
      {"a directory that is not there and cannot be made",
       [](ServiceEndings&) { return std::string("/proc/no/such/ds1620.eeprom"); }, 1,
       "DS1620 EEPROM file not saved"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(Eeprom());
    const std::string eeprom = row.make(*this);
    const Finished r = Run({"--set-th=30"}, {"LPTSIM_EEPROM=" + eeprom});
    EXPECT_EQ(r.status, row.status) << r.err;
    if (*row.said == '\0') {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(row.said), std::string::npos) << r.err;
    }
    chmod(Eeprom().c_str(), 0600);
  }
  // Another user's lock file beside it: refused at once, not waited for.
  if (geteuid() != 0) GTEST_SKIP() << "another user's lock file needs root to make it";
  std::filesystem::remove(Eeprom());
  const std::string lock = dir_.File(".ds1620.eeprom.lock");
  const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fchown(fd, kOther, kOther), 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  const auto start = std::chrono::steady_clock::now();
  const Finished r = Run({"--set-th=30"}, {"LPTSIM_EEPROM=" + Eeprom()});
  close(fd);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(lock + ": a lock file of user 65533, not this user's: refused"),
            std::string::npos)
      << r.err;
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s) << "the lock was waited for";
  EXPECT_FALSE(std::filesystem::exists(Eeprom()));
}

TEST_F(ServiceEndings, AWaveformOrSnapshotNamingTheEepromFileIsRefused) {
  // Set-points the simulator itself saved.
  ASSERT_EQ(Run({"--set-th=30", "--set-tl=10"}, {"LPTSIM_EEPROM=" + Eeprom()}).status, 0);
  const std::string saved = testsupport::ReadFile(Eeprom());
  const std::string link = dir_.File("link.vcd");
  ASSERT_EQ(symlink(Eeprom().c_str(), link.c_str()), 0);
  struct Row {
    const char* setting;
    std::string path;
    const char* instead;
  };
  const Row rows[] = {
      {"LPTSIM_TRACE", dir_.path() + "/./ds1620.eeprom", "; no waveform"},
      {"LPTSIM_TRACE", link, "; no waveform"},
      {"LPTSIM_DUMP", dir_.path() + "//ds1620.eeprom", "; no snapshot"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.setting) + "=" + row.path);
    ASSERT_TRUE(testsupport::WriteFileWhole(Eeprom(), saved));
    const Finished r =
        Run({"--read"}, {"LPTSIM_EEPROM=" + Eeprom(), std::string(row.setting) + "=" + row.path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "thermopanel: " + std::string(row.setting) + "=" + row.path +
                         ": the DS1620 EEPROM file" + row.instead + "\n");
    EXPECT_EQ(testsupport::ReadFile(Eeprom()), saved) << "the set-points were overwritten";
    EXPECT_NE(r.out, "") << "the run went on";
  }
}

TEST_F(ServiceEndings, MonitorStopsWhateverItsStandardOutput) {
  struct Row {
    const char* name;
    std::chrono::milliseconds stop_after;  // from when it takes SIGTERM as a stop
    bool terminal;                         // a stopped terminal, else a full pipe
  };
  const Row rows[] = {
      {"a full pipe", 2500ms, false},
      {"a stopped terminal", 2500ms, true},
      {"a stop during start-up", 0ms, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(Dump());
    int keep = -1, out = -1;
    if (row.terminal) {
      ASSERT_EQ(openpty(&keep, &out, nullptr, nullptr, nullptr), 0);
      ASSERT_EQ(tcflow(out, TCOOFF), 0);  // as Ctrl-S stops it
    } else {
      int fds[2];
      ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
      keep = fds[0];
      out = fds[1];
      const std::string block(4096, 'x');
      while (write(out, block.data(), block.size()) > 0) {
      }
      ASSERT_EQ(errno, EAGAIN) << "the pipe is full";
      fcntl(out, F_SETFL, fcntl(out, F_GETFL) & ~O_NONBLOCK);
    }
    const std::string err_path = dir_.File("stderr");
    const pid_t pid = StartMonitor(out, err_path);
    close(out);
    const bool ready = ReadyToStop(pid, 10s);
    if (!ready) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      close(keep);
    }
    ASSERT_TRUE(ready) << "no stop request taken within 10 s: " << testsupport::ReadFile(err_path);
    std::this_thread::sleep_for(row.stop_after);
    kill(pid, SIGTERM);
    const std::optional<int> ws = EndsWithin(pid, 10s);
    close(keep);
    ASSERT_TRUE(ws) << "still running 10 s after SIGTERM";
    ASSERT_TRUE(WIFEXITED(*ws)) << *ws;
    EXPECT_EQ(WEXITSTATUS(*ws), 0);
    std::string why;
    const std::optional<Json> s = testsupport::ReadSnapshot(Dump(), &why);
    ASSERT_TRUE(s) << why;
    EXPECT_EQ(testsupport::VisibleLines(*s)[1].substr(0, 4), "----");
    const std::string err = testsupport::ReadFile(err_path);
    if (row.stop_after < 1000ms) {
      // Stopped inside the first conversion's second: no pass, no line.
      EXPECT_LT((*s)["time_us"].number, 1000000) << "the first wait ran to its end";
      EXPECT_EQ((*s)["ds1620"]["transactions"].number, 2) << "a pass ran";
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err,
                "thermopanel: standard output: takes nothing now; lines are dropped until it "
                "does; the monitoring goes on\n");
    }
  }
}

}  // namespace
