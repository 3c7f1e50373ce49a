// SPDX-License-Identifier: MIT
// LPT_BACKEND with raised privileges (AT_SECURE replaced by the test): only
// the default may be had; any other name ends the program with one line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/privilege.h"
#include "host/program_name.h"
#include "port/contract/port_backend.h"

namespace {

class NoPort : public lpt::PortBackend {
 public:
  std::uint16_t Open(int) override { return 0; }
  std::uint8_t Read(int) override { return 0xFF; }
  void Write(int, std::uint8_t) override {}
};

std::unique_ptr<lpt::PortBackend> MakeNoPort() {
  return std::make_unique<NoPort>();
}

class BackendWithRaisedPrivileges : public ::testing::Test {
 protected:
  void SetUp() override {
    lpt::RegisterBackend("sim", MakeNoPort);
    host::SetAtSecureSource([] { return 1ul; });
  }
  void TearDown() override {
    host::SetAtSecureSource(nullptr);
    unsetenv("LPT_BACKEND");
  }
};

TEST_F(BackendWithRaisedPrivileges, AnyButTheDefaultIsRefused) {
  for (const char* name : {"io", "sim", "gpio", "nonsense"}) {
    SCOPED_TRACE(name);
    setenv("LPT_BACKEND", name, 1);
    EXPECT_EXIT(lpt::MakeBackendFromEnvironment(), ::testing::ExitedWithCode(1),
                "^" + std::string(host::ProgramName()) + ": LPT_BACKEND=" + name +
                    ": refused with raised privileges \\(set-user-ID, set-group-ID or file "
                    "capabilities\\)\n$");
  }
}

TEST_F(BackendWithRaisedPrivileges, TheDefaultIsGiven) {
  for (const char* name : {"", "ppdev"}) {
    SCOPED_TRACE(name);
    setenv("LPT_BACKEND", name, 1);
    EXPECT_NE(lpt::MakeBackendFromEnvironment(), nullptr);
  }
  unsetenv("LPT_BACKEND");
  EXPECT_NE(lpt::MakeBackendFromEnvironment(), nullptr);
}

// Without raised privileges: an unknown name is refused with the choices of
// the table, every backend there is; a backend this program lacks says why.
TEST(BackendWithoutRaisedPrivileges, AnUnknownNameIsRefusedWithEveryChoice) {
  setenv("LPT_BACKEND", "parport", 1);
  EXPECT_EXIT(
      lpt::MakeBackendFromEnvironment(), ::testing::ExitedWithCode(1),
      "^" + std::string(host::ProgramName()) +
          ": LPT_BACKEND=parport: unknown backend \\(use ppdev, io, gpio, ftdi or sim\\)\n$");
  unsetenv("LPT_BACKEND");
}

TEST(BackendWithoutRaisedPrivileges, AMissingBackendSaysWhy) {
  struct Case {
    const char* name;
    const char* why;
  };
  for (const Case& c : {Case{"ftdi",
                             "this build has no ftdi backend \\(it was built without "
                             "libftdi1-dev\\)"},
                        Case{"sim", "not available in this program"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          lpt::RegisterBackend(c.name, nullptr);  // as in a build or program without it
          setenv("LPT_BACKEND", c.name, 1);
          lpt::MakeBackendFromEnvironment();
        },
        ::testing::ExitedWithCode(1),
        "^" + std::string(host::ProgramName()) + ": LPT_BACKEND=" + c.name + ": " + c.why + "\n$");
  }
}

// The same names without raised privileges: taken.
TEST(BackendWithoutRaisedPrivileges, ARegisteredNameIsTaken) {
  lpt::RegisterBackend("sim", MakeNoPort);
  setenv("LPT_BACKEND", "sim", 1);
  const std::unique_ptr<lpt::PortBackend> backend = lpt::MakeBackendFromEnvironment();
  unsetenv("LPT_BACKEND");
  ASSERT_NE(backend, nullptr);
  EXPECT_NE(dynamic_cast<NoPort*>(backend.get()), nullptr);
}

}  // namespace
