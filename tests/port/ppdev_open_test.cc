// SPDX-License-Identifier: MIT
// The ppdev backend on devices that are not there or cannot be had: the port
// counts as absent (base 0), one line on standard error names the device and
// the reason, nothing crashes and no descriptor is left open.
//
// What cannot be shown here: a real /dev/parportN (claim, registers, the
// printer driver holding the port). The fake kernel device of
// tests/support/ppdev_fake covers those rules.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "port/contract/port_backend.h"
#include "port/ppdev/ppdev_backend.h"
#include "tests/support/read_to_end.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

using testsupport::ReadToEnd;

int OpenDescriptors() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

struct Attempt {
  int status = -1;       // the child's wait status
  std::string error;     // its standard error
  unsigned base = 1;     // what Open returned
  int leaked = 0;        // descriptors open after Open that were not before
  bool skipped = false;  // could not become an unprivileged user
};

// Opens LPT n through a fresh backend in a child process (so that a crash
// shows as a status, and so that the child can give up root).
Attempt OpenInChild(const lpt::PpdevPaths& paths, int n, bool unprivileged) {
  int err_pipe[2], result_pipe[2];
  if (pipe(err_pipe) != 0 || pipe(result_pipe) != 0) std::abort();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(err_pipe[0]);
    close(result_pipe[0]);
    dup2(err_pipe[1], STDERR_FILENO);
    close(err_pipe[1]);
    if (unprivileged && geteuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
        (void)!write(result_pipe[1], "skip", 4);
        _exit(0);
      }
    }
    auto backend = lpt::MakePpdevBackend(paths);
    const int before = OpenDescriptors();
    const unsigned base = backend->Open(n);
    const int leaked = OpenDescriptors() - before;
    char line[64];
    const int len = std::snprintf(line, sizeof line, "%u %d", base, leaked);
    (void)!write(result_pipe[1], line, static_cast<std::size_t>(len));
    _exit(0);
  }
  close(err_pipe[1]);
  close(result_pipe[1]);
  Attempt a;
  a.error = ReadToEnd(err_pipe[0]);
  const std::string result = ReadToEnd(result_pipe[0]);
  waitpid(pid, &a.status, 0);
  if (result == "skip") {
    a.skipped = true;
  } else if (std::sscanf(result.c_str(), "%u %d", &a.base, &a.leaked) != 2) {
    a.base = 1;
  }
  return a;
}

// A folder of device files made by the test, readable by everyone so that an
// unprivileged child can reach what is in it.
class PpdevOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ppdev_open_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    chmod(dir_.c_str(), 0755);
    paths_.device_prefix = dir_ + "/parport";
    paths_.proc_dir = dir_ + "/proc";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Device(int index) const { return paths_.device_prefix + std::to_string(index); }
  void MakeFile(int index, mode_t mode) {
    const int fd = open(Device(index).c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    chmod(Device(index).c_str(), mode);
  }

  // The one line the backend must print.
  static std::string Line(const std::string& device, const std::string& rest) {
    return std::string(program_invocation_short_name) + ": " + device + ": " + rest + "\n";
  }

  static void ExpectRefused(const Attempt& a, const std::string& line) {
    ASSERT_TRUE(WIFEXITED(a.status) && WEXITSTATUS(a.status) == 0)
        << "the child crashed or failed, wait status " << a.status << ", stderr: " << a.error;
    EXPECT_EQ(a.base, 0u) << "a port that cannot be had must read as absent";
    EXPECT_EQ(a.error, line);
    EXPECT_EQ(a.leaked, 0) << "descriptors left open after a failed open";
  }

  std::string dir_;
  lpt::PpdevPaths paths_;
};

const std::string kMissingHint =
    "(no such printer port, or the ppdev module is not loaded: modprobe ppdev; "
    "LPT_BACKEND=sim runs the simulated add-on)";

TEST_F(PpdevOpenTest, MissingDeviceNamesItAndPointsToTheSimulator) {
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE("LPT" + std::to_string(n));
    ExpectRefused(OpenInChild(paths_, n, false),
                  Line(Device(n - 1), std::string("No such file or directory ") + kMissingHint));
  }
}

// Run as root, the child gives root up (root opens any file) and meets a
// device of root's without access for others, like crw-rw---- root:lp. Run
// as an ordinary user, it keeps its user and meets a device of its own that
// grants nobody anything.
TEST_F(PpdevOpenTest, DeviceTheUserMayNotOpenAsksAboutGroupLp) {
  const bool root = geteuid() == 0;
  MakeFile(0, root ? 0600 : 0000);
  const Attempt a = OpenInChild(paths_, 1, root);
  if (a.skipped) GTEST_SKIP() << "as root, cannot switch to uid " << kNobody << " to be refused";
  ExpectRefused(a, Line(Device(0), "Permission denied (is the user in group lp?)"));
}

TEST_F(PpdevOpenTest, FilesThatAreNotPpdevDevicesAreRefused) {
  MakeFile(0, 0666);  // a regular file
  fs::create_symlink("/dev/null", Device(1));
  fs::create_directory(Device(2));
  const struct {
    int lpt;
    std::string rest;
  } cases[] = {
      {1, "Inappropriate ioctl for device (not a ppdev printer-port device)"},
      {2, "Inappropriate ioctl for device (not a ppdev printer-port device)"},
      {3, "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("LPT" + std::to_string(c.lpt));
    ExpectRefused(OpenInChild(paths_, c.lpt, false), Line(Device(c.lpt - 1), c.rest));
  }
}

TEST(PpdevSystemPaths, ThisMachineHasNoParport0) {
  struct stat st;
  if (stat("/dev/parport0", &st) == 0) GTEST_SKIP() << "this machine has /dev/parport0";
  const Attempt a = OpenInChild(lpt::PpdevPaths{}, 1, false);
  ASSERT_TRUE(WIFEXITED(a.status) && WEXITSTATUS(a.status) == 0) << a.error;
  EXPECT_EQ(a.base, 0u);
  EXPECT_EQ(a.error, std::string(program_invocation_short_name) +
                         ": /dev/parport0: No such file or directory " + kMissingHint + "\n");
}

}  // namespace
