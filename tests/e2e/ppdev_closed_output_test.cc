// SPDX-License-Identifier: MIT
// Standard output closed at start-up on the ppdev backend: the port's device
// must not take descriptor 1, where the menu would be written into it (on
// ppdev a write(2) strobes the port). Descriptor 1 is /dev/null, opened
// write-only before anything else; the fake's device is read-write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/ppdev_fake_support.h"
#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"

namespace {

using namespace std::chrono_literals;

// The access mode of descriptor fd of process pid, from its fdinfo; -1 when
// it cannot be read.
int AccessMode(pid_t pid, int fd) {
  std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
  std::string key;
  while (info >> key) {
    if (key == "flags:") {
      std::string octal;
      info >> octal;
      return static_cast<int>(std::stol(octal, nullptr, 8)) & O_ACCMODE;
    }
  }
  return -1;
}

// The fake's device: a descriptor on /dev/null opened read-write, or -1.
int DeviceDescriptor(pid_t pid) {
  for (int fd = 0; fd < 64; ++fd) {
    char target[256];
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    if (std::string(target) == "/dev/null" && AccessMode(pid, fd) == O_RDWR) return fd;
  }
  return -1;
}

TEST(PpdevClosedOutput, TheDeviceDoesNotTakeDescriptorOne) {
  for (const char* program : {"thermopanel", "marquee"}) {
    SCOPED_TRACE(program);
    testsupport::PipeSession::Options o;
    o.args = {"-c", "exec \"$P\" >&-"};
    o.env = ppdev_e2e::kFake.Environment("/dev/null");  // no log wanted
    o.env.push_back("P=" + testsupport::BinaryPath(program));
    testsupport::PipeSession s("/bin/sh", o);
    const auto end = std::chrono::steady_clock::now() + 30s;
    int device = -1;
    while ((device = DeviceDescriptor(s.pid())) < 0 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(20ms);
    }
    ASSERT_GE(device, 0) << "the port's device was never opened";
    EXPECT_NE(device, STDOUT_FILENO);
    EXPECT_EQ(AccessMode(s.pid(), STDOUT_FILENO), O_WRONLY) << "descriptor 1 is not /dev/null";
    s.CloseInput();
    const int status = s.WaitExit(30s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

}  // namespace
