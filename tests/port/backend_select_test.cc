// SPDX-License-Identifier: MIT
// LPT_BACKEND with raised privileges (AT_SECURE replaced by the test): only
// the default may be had; any other name ends the program with one line.
#include "port/backend_select.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/idle_wait.h"
#include "host/privilege.h"
#include "host/program_name.h"
#include "port/backend_table.h"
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

// A backend of an upper layer, as the programs' entry registers the
// simulated add-on: for the test's length.
lpt::BackendEntry UpperRow(const char* name, lpt::BackendFactory make) {
  return {name, "", make, nullptr, {}};
}

class BackendWithRaisedPrivileges : public ::testing::Test {
 protected:
  void SetUp() override {
    host::SetAtSecureSource([] { return 1ul; });
  }
  void TearDown() override {
    host::SetAtSecureSource(nullptr);
    unsetenv("LPT_BACKEND");
  }
  lpt::BackendRegistration sim_{UpperRow("sim", MakeNoPort)};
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
  const lpt::BackendRegistration sim(UpperRow("sim", MakeNoPort));
  setenv("LPT_BACKEND", "parport", 1);
  // The default first, the one registered last at the end, every row of the
  // table between them.
  std::string choices;
  for (const lpt::BackendEntry& b : lpt::Backends()) {
    if (std::string(b.name) != "ppdev" && std::string(b.name) != "sim") {
      choices += std::string(", ") + b.name;
    }
  }
  EXPECT_EXIT(lpt::MakeBackendFromEnvironment(), ::testing::ExitedWithCode(1),
              "^" + std::string(host::ProgramName()) +
                  ": LPT_BACKEND=parport: unknown backend \\(use ppdev" + choices +
                  " or sim\\)\n$");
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
          // As in a build or program without it.
          const lpt::BackendEntry* known = lpt::FindBackend(c.name);
          lpt::BackendEntry row = known != nullptr ? *known : UpperRow(c.name, nullptr);
          row.make = nullptr;
          const lpt::BackendRegistration without(row);
          setenv("LPT_BACKEND", c.name, 1);
          lpt::MakeBackendFromEnvironment();
        },
        ::testing::ExitedWithCode(1),
        "^" + std::string(host::ProgramName()) + ": LPT_BACKEND=" + c.name + ": " + c.why + "\n$");
  }
}

// The same names without raised privileges: taken.
TEST(BackendWithoutRaisedPrivileges, ARegisteredNameIsTaken) {
  const lpt::BackendRegistration sim(UpperRow("sim", MakeNoPort));
  setenv("LPT_BACKEND", "sim", 1);
  const std::unique_ptr<lpt::PortBackend> backend = lpt::MakeBackendFromEnvironment();
  unsetenv("LPT_BACKEND");
  ASSERT_NE(backend, nullptr);
  EXPECT_NE(dynamic_cast<NoPort*>(backend.get()), nullptr);
}

// The backend in use hears every wait the host announces, its length
// included; one replaced or taken away hears no more.
class WaitListener : public NoPort {
 public:
  explicit WaitListener(std::vector<int>* heard) : heard_(heard) {}
  void BeforeWait(int wait_ms) override { heard_->push_back(wait_ms); }

 private:
  std::vector<int>* heard_;
};

TEST(BackendInUse, HearsTheWaitsTheHostAnnounces) {
  host::UseVirtualClock();
  std::vector<int> first, second;
  lpt::SetPortBackend(std::make_unique<WaitListener>(&first));
  delay(3);
  host::AnnounceIdleWait(host::kUntilInput);
  lpt::SetPortBackend(std::make_unique<WaitListener>(&second));
  delay(7);
  lpt::SetPortBackend(nullptr);
  delay(9);
  EXPECT_EQ(first, (std::vector<int>{3, host::kUntilInput}));
  EXPECT_EQ(second, (std::vector<int>{7}));
}

// A backend reads its settings through its row: a listed one from the
// environment, one the row does not list never.
TEST(BackendSettings, AreReadThroughTheRowOnly) {
  const std::vector<lpt::BackendSetting> row = {{"LPT_TEST_LISTED", "a setting of the test"}};
  setenv("LPT_TEST_LISTED", "yes", 1);
  const char* value = lpt::ReadSetting(row, "LPT_TEST_LISTED");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "yes");
  unsetenv("LPT_TEST_LISTED");
  EXPECT_EQ(lpt::ReadSetting(row, "LPT_TEST_LISTED"), nullptr) << "unset";
  EXPECT_DEATH(
      lpt::ReadSetting(row, "LPT_TEST_UNLISTED"),
      ": internal error: LPT_TEST_UNLISTED is read but is no setting of its backend's row");
}

// A registration lasts as long as it lives: the table is as it was after.
TEST(BackendRegistrations, GiveTheTableBackAsTheyFoundIt) {
  const std::string before = lpt::BackendChoices();
  const lpt::BackendEntry gpio = *lpt::FindBackend("gpio");
  const std::size_t last = before.rfind(" or ");
  ASSERT_NE(last, std::string::npos) << before;
  {
    const lpt::BackendRegistration added(UpperRow("extra", MakeNoPort));
    const lpt::BackendRegistration replaced(UpperRow("gpio", nullptr));
    // "ppdev, io, ... or ftdi" becomes "ppdev, io, ..., ftdi or extra".
    EXPECT_EQ(lpt::BackendChoices(),
              before.substr(0, last) + ", " + before.substr(last + 4) + " or extra")
        << "in place, at the end";
    EXPECT_EQ(lpt::FindBackend("gpio")->make, nullptr);
  }
  EXPECT_EQ(lpt::BackendChoices(), before);
  EXPECT_EQ(lpt::FindBackend("gpio")->make, gpio.make);
  EXPECT_EQ(lpt::FindBackend("gpio")->settings.size(), gpio.settings.size());
  EXPECT_EQ(lpt::FindBackend("extra"), nullptr);
}

}  // namespace
