// SPDX-License-Identifier: MIT
// The ppdev backend on a port it can have, with the kernel's driver faked
// (tests/support/ppdev_fake, linked into this program so that its open/ioctl/close
// stand in front of the C library's): the claim, the base address, how the
// register values reach the port, the release, and a port someone else has.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "port/contract/port_backend.h"
#include "port/ppdev/ppdev_backend.h"
#include "tests/port/fake_device_support.h"
#include "tests/port/register_contract.h"
#include "tests/support/ppdev_fake/ppdev_fake.h"

namespace {

using register_contract::PortRegisters;

using fake_device::BoardWithPorts;
using fake_device::Line;
using lpt::kControlRegister;
using lpt::kDataRegister;
using lpt::kStatusRegister;

const std::string kBusy =
    "busy: held by another driver (the printer driver lp or another program; rmmod lp frees it "
    "from lp)";

class PpdevClaimTest : public ::testing::Test {
 protected:
  void SetUp() override { ppdev_fake::Reset(BoardWithPorts({1, 2}), {}); }
  static constexpr auto Open = fake_device::OpenSaying;
};

INSTANTIATE_TEST_SUITE_P(Ppdev, PortRegisters,
                         ::testing::Values(register_contract::Backend{
                             "ppdev", [] { ppdev_fake::Reset(BoardWithPorts({1}), {}); },
                             [] { return lpt::MakePpdevBackend(); }, ppdev_fake::Board}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PpdevClaimTest, ClaimsAndGivesTheKernelsBaseAddress) {
  auto backend = lpt::MakePpdevBackend();
  std::string error;
  EXPECT_EQ(Open(*backend, 1, &error), 0x378);
  EXPECT_EQ(Open(*backend, 2, &error), 0x278);
  EXPECT_EQ(error, "");
}

TEST_F(PpdevClaimTest, RegisterValuesReachThePortUnchanged) {
  auto backend = lpt::MakePpdevBackend();
  std::string error;
  ASSERT_EQ(Open(*backend, 1, &error), 0x378) << error;
  sim::Board& board = ppdev_fake::Board();

  // The line table's values go through as they are: the port hardware, not
  // the software, inverts STROBE, AUTO FEED and SELECT IN.
  for (std::uint8_t control : {0x03, 0x00, 0x0F, 0x05, 0x0A, 0x03}) {
    backend->Write(kControlRegister, control);
    EXPECT_EQ(board.control_register(), control);
    EXPECT_EQ(backend->Read(kControlRegister), control);
  }
  backend->Write(kDataRegister, 0xA5);
  EXPECT_EQ(board.data_register(), 0xA5);
  EXPECT_EQ(backend->Read(kDataRegister), 0xA5);
  EXPECT_EQ(backend->Read(kStatusRegister), board.status_register());
  backend->Write(kStatusRegister, 0x00);  // the status register takes no writes
  EXPECT_EQ(backend->Read(kStatusRegister), board.status_register());
}

TEST_F(PpdevClaimTest, ControlBitFiveIsTheDataDirectionAndFourSixSevenAreNotWritten) {
  auto backend = lpt::MakePpdevBackend();
  std::string error;
  ASSERT_EQ(Open(*backend, 1, &error), 0x378) << error;
  sim::Board& board = ppdev_fake::Board();
  backend->Write(kControlRegister, 0xF3);
  EXPECT_EQ(board.control_register(), 0x23) << "bit 5 through PPDATADIR, bits 4, 6, 7 dropped";
  EXPECT_EQ(backend->Read(kControlRegister), 0x23);
  backend->Write(kControlRegister, 0x03);
  EXPECT_EQ(board.control_register(), 0x03) << "data lines driven again";
  EXPECT_EQ(backend->Read(kControlRegister), 0x03);
}

TEST_F(PpdevClaimTest, ReleasedWhenTheBackendGoesAway) {
  std::string error;
  {
    auto first = lpt::MakePpdevBackend();
    ASSERT_EQ(Open(*first, 1, &error), 0x378) << error;
    // While it holds the port, a second open cannot have it.
    auto second = lpt::MakePpdevBackend();
    EXPECT_EQ(Open(*second, 1, &error), 0);
    EXPECT_EQ(error, Line("/dev/parport0", kBusy));
  }
  auto third = lpt::MakePpdevBackend();
  EXPECT_EQ(Open(*third, 1, &error), 0x378) << "the port was not given back";
  EXPECT_EQ(error, "");
}

TEST_F(PpdevClaimTest, PortHeldByAnotherDriverIsBusyAndDoesNotHang) {
  ppdev_fake::Settings held;
  held.busy = {0};
  held.hang = {1};
  ppdev_fake::Reset(BoardWithPorts({1, 2}), held);
  lpt::PpdevPaths paths;
  paths.claim_timeout_ms = 200;
  auto backend = lpt::MakePpdevBackend(paths);
  std::string error;
  // Registered exclusively, the claim is refused at once (lp is on the port).
  EXPECT_EQ(Open(*backend, 1, &error), 0);
  EXPECT_EQ(error, Line("/dev/parport0", kBusy));
  // A claim that sleeps is broken off after the timeout, even when the
  // program had blocked the signal that breaks it.
  sigset_t alarm_only, before;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  pthread_sigmask(SIG_BLOCK, &alarm_only, &before);
  EXPECT_EQ(Open(*backend, 2, &error), 0);
  EXPECT_EQ(error, Line("/dev/parport1", kBusy));
  sigset_t after;
  pthread_sigmask(SIG_SETMASK, &before, &after);
  EXPECT_TRUE(sigismember(&after, SIGALRM)) << "the program's signal mask was not given back";
}

TEST_F(PpdevClaimTest, BaseAddressFromTheKernelsFileOrTheConventionalOne) {
  char pattern[] = "/tmp/ppdev_claim_test.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const struct {
    const char* content;  // nullptr: no file
    std::uint16_t base;
  } cases[] = {
      {"4096\t-1\n", 0x1000},  // a PCI card: the first number is the base
      {"956\t1980\n", 0x3BC},
      {nullptr, 0x378},  // no file: LPT1's usual base
      {"", 0x378},
      {"zero\n", 0x378},
      {"0\t0\n", 0x378},
      {"70000\t-1\n", 0x378},  // not a 16-bit I/O address
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "(no file)");
    std::filesystem::remove_all(dir + "/parport0");
    if (c.content != nullptr) {
      std::filesystem::create_directories(dir + "/parport0");
      FILE* f = std::fopen((dir + "/parport0/base-addr").c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fputs(c.content, f);
      std::fclose(f);
    }
    lpt::PpdevPaths paths;
    paths.proc_dir = dir;
    auto backend = lpt::MakePpdevBackend(paths);
    std::string error;
    EXPECT_EQ(Open(*backend, 1, &error), c.base);
    EXPECT_EQ(error, "");
  }
  std::filesystem::remove_all(dir);
}

TEST_F(PpdevClaimTest, RegisterIoctlThatFailsEndsTheProgram) {
  // The fake forgets the descriptor: ioctls on it now fail (ENOTTY), as they
  // would if the device went away under the program.
  fake_device::ExpectLostDeviceEndsTheProgram(
      [] { return lpt::MakePpdevBackend(); }, [] { ppdev_fake::Reset(BoardWithPorts({1}), {}); },
      "/dev/parport0: PPDATADIR failed: Inappropriate ioctl for device");
}

}  // namespace
