// SPDX-License-Identifier: MIT
// What the tests of a backend on a fake kernel device (tests/support/ppdev_fake,
// tests/support/gpio_fake, linked in) and of the fakes' own rules share: the
// board behind the fake, a device opened for raw calls and their errno, the
// backend's open with its one-line message, and the end of a program whose
// device goes away.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "port/contract/port_backend.h"
#include "simport/board_from_settings.h"

namespace fake_device {

// The simulated board with `ports` present, no panel, at 25 C.
inline simport::SimSettings BoardWithPorts(std::vector<int> ports) {
  simport::SimSettings c;
  c.ports = std::move(ports);
  c.view = "none";
  c.temperature = "25";
  return c;
}

// The fake's settings with one thing changed from their defaults.
template <typename Settings>
Settings Changed(void (*change)(Settings&)) {
  Settings s;
  change(s);
  return s;
}

// A device the backend cannot have: the fake as the case sets it up, the
// backend's settings, the port opened, and the one line it must say.
template <typename FakeSettings, typename BackendSettings>
struct BackendRefusal {
  const char* what;
  FakeSettings fake;
  BackendSettings settings;
  int port;
  std::string message;  // after "program: "
};

// errno of a failed system call, 0 for success.
inline int Err(int result) {
  return result == 0 ? 0 : errno;
}

// open(path) fails with `err`: ENOENT for a device that is not there, EACCES
// for one the user may not open.
inline void ExpectOpenFails(const char* path, int err) {
  errno = 0;
  EXPECT_EQ(open(path, O_RDWR), -1) << path;
  EXPECT_EQ(errno, err) << path;
}

// A test of a fake's own rules, through raw calls on a descriptor of one of
// its devices, opened at the start of the test and closed at its end.
class OpenedDevice : public ::testing::Test {
 protected:
  void OpenDevice(const char* path) {
    device_ = open(path, O_RDWR | O_CLOEXEC);
    ASSERT_GE(device_, 0) << path;
  }
  void TearDown() override {
    if (device_ >= 0) close(device_);
  }

  int device_ = -1;
};

// A backend's one-line message: "program: what: rest".
inline std::string Line(const std::string& what, const std::string& rest) {
  return std::string(program_invocation_short_name) + ": " + what + ": " + rest + "\n";
}

// backend.Open(n), with what it said on standard error in *error.
inline std::uint16_t OpenSaying(lpt::PortBackend& backend, int n, std::string* error) {
  testing::internal::CaptureStderr();
  const std::uint16_t base = backend.Open(n);
  *error = testing::internal::GetCapturedStderr();
  return base;
}

// A backend that opened port 1, then lost its device under it (`forget`
// starts the fake over), ends the program at its next register write with
// status 1 and `message` on standard error.
template <typename MakeBackend, typename Forget>
void ExpectLostDeviceEndsTheProgram(MakeBackend make, Forget forget, const std::string& message) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto backend = make();
        if (backend->Open(1) != 0x378) _exit(0);
        forget();
        backend->Write(lpt::kControlRegister, 0x03);
        _exit(0);
      },
      testing::ExitedWithCode(1), message);
}

}  // namespace fake_device
