// SPDX-License-Identifier: MIT
// An I/O address that is not one of the open port's three registers is a
// programming fault: the program ends with a message before any backend, and
// so any hardware, sees the access.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "port/backend_select.h"
#include "port/contract/port_backend.h"
#include "port/port_access.h"
#include "tests/support/param_name.h"

namespace {

// A port at 0x378 that ends the process with status 0 when it is touched, so
// that a death test sees "did not die" if a faulty access got through.
class TripwirePort : public lpt::PortBackend {
 public:
  std::uint16_t Open(int n) override { return n == 1 ? 0x378 : 0; }
  std::uint8_t Read(int) override { Tripped(); }
  void Write(int, std::uint8_t) override { Tripped(); }

 private:
  [[noreturn]] static void Tripped() {
    std::fputs("backend reached\n", stderr);
    _exit(0);
  }
};

// Records which registers the accesses reached.
class RecordingPort : public lpt::PortBackend {
 public:
  explicit RecordingPort(std::vector<std::string>* log) : log_(log) {}
  std::uint16_t Open(int n) override { return n == 2 ? 0x278 : 0; }
  std::uint8_t Read(int reg) override {
    log_->push_back("R" + std::to_string(reg));
    return static_cast<std::uint8_t>(0x10 + reg);
  }
  void Write(int reg, std::uint8_t v) override {
    log_->push_back("W" + std::to_string(reg) + "=" + std::to_string(v));
  }

 private:
  std::vector<std::string>* log_;
};

constexpr const char* kFault = "not a register of the open printer port";

class AddressFaultTest : public ::testing::TestWithParam<std::uint16_t> {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(AddressFaultTest, OutsideTheOpenPortEndsTheProgram) {
  const std::uint16_t address = GetParam();
  EXPECT_DEATH(
      {
        lpt::SetPortBackend(std::make_unique<TripwirePort>());
        if (PrinterPortBase(1) != 0x378) _exit(0);
        IoWriteByte(address, 0x55);
      },
      kFault);
  EXPECT_DEATH(
      {
        lpt::SetPortBackend(std::make_unique<TripwirePort>());
        if (PrinterPortBase(1) != 0x378) _exit(0);
        (void)IoReadByte(address);
      },
      kFault);
}

// Around the three registers 0x378-0x37A, and far away.
INSTANTIATE_TEST_SUITE_P(Addresses, AddressFaultTest,
                         ::testing::Values(0x377, 0x37B, 0x37C, 0x0000, 0x0278, 0x3BC, 0xFFFF),
                         [](const auto& info) {
                           return "Address" +
                                  testsupport::Hex(static_cast<unsigned>(info.param), 4);
                         });

TEST(AddressFault, NoPortOpenMeansNoRegisters) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        lpt::SetPortBackend(std::make_unique<TripwirePort>());
        IoWriteByte(0x378, 0x03);
      },
      kFault);
  EXPECT_DEATH(
      {
        lpt::SetPortBackend(std::make_unique<TripwirePort>());
        (void)PrinterPortBase(3);  // absent: 0
        (void)IoReadByte(0x37A);
      },
      kFault);
  EXPECT_DEATH(
      {
        lpt::SetPortBackend(std::make_unique<TripwirePort>());
        (void)PrinterPortBase(1);
        lpt::SetPortBackend(std::make_unique<TripwirePort>());  // forgets the open port
        IoWriteByte(0x378, 0x03);
      },
      kFault);
}

TEST(AddressFault, TheThreeRegistersReachTheBackendAsDataStatusControl) {
  std::vector<std::string> log;
  lpt::SetPortBackend(std::make_unique<RecordingPort>(&log));
  ASSERT_EQ(PrinterPortBase(2), 0x278);
  IoWriteByte(0x278, 0xA5);
  EXPECT_EQ(IoReadByte(0x279), 0x11);
  IoWriteByte(0x27A, 0x03);
  EXPECT_EQ(IoReadByte(0x27A), 0x12);
  const std::vector<std::string> want = {"W0=165", "R1", "W2=3", "R2"};
  EXPECT_EQ(log, want);
  lpt::SetPortBackend(nullptr);
}

}  // namespace
