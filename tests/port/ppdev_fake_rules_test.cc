// SPDX-License-Identifier: MIT
// The fake kernel driver keeps the kernel's rules (drivers/char/ppdev.c with
// parport_pc), so that the backend tested on it would work on a real port:
// raw ioctls, as a program would make them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "tests/port/fake_device_support.h"
#include "tests/support/ppdev_fake/ppdev_fake.h"

namespace {

using fake_device::BoardWithPorts;
using fake_device::Err;

// Each test starts with LPT1 alone on the board and device_ open on it but not yet claimed. Device
// files count from 0, so LPT1 is /dev/parport0.
class PpdevFakeRules : public fake_device::OpenedDevice {
 protected:
  void SetUp() override {
    ppdev_fake::Reset(BoardWithPorts({1}), {});
    OpenDevice("/dev/parport0");
  }
};

// Err yields 0 for success and otherwise the errno. The same calls are refused before the claim,
// and the status read is tried again during and after it.
TEST_F(PpdevFakeRules, RegisterIoctlsNeedTheClaim) {
  unsigned char byte = 0;
  int dir = 0;
  EXPECT_EQ(Err(ioctl(device_, PPRSTATUS, &byte)), EINVAL);
  EXPECT_EQ(Err(ioctl(device_, PPRCONTROL, &byte)), EINVAL);
  EXPECT_EQ(Err(ioctl(device_, PPWCONTROL, &byte)), EINVAL);
  EXPECT_EQ(Err(ioctl(device_, PPWDATA, &byte)), EINVAL);
  EXPECT_EQ(Err(ioctl(device_, PPRDATA, &byte)), EINVAL);
  EXPECT_EQ(Err(ioctl(device_, PPDATADIR, &dir)), EINVAL);
  EXPECT_EQ(Err(ioctl(device_, PPRELEASE)), EINVAL);
  ASSERT_EQ(Err(ioctl(device_, PPCLAIM)), 0);
  EXPECT_EQ(Err(ioctl(device_, PPCLAIM)), EINVAL) << "claimed twice";
  EXPECT_EQ(Err(ioctl(device_, PPRSTATUS, &byte)), 0);
  ASSERT_EQ(Err(ioctl(device_, PPRELEASE)), 0);
  EXPECT_EQ(Err(ioctl(device_, PPRSTATUS, &byte)), EINVAL) << "after release";
}

TEST_F(PpdevFakeRules, ExclusiveOnlyBeforeTheFirstClaim) {
  ASSERT_EQ(Err(ioctl(device_, PPCLAIM)), 0);
  // The first claim registers the device with the port, and that fixes whether it is shared or
  // exclusive.
  EXPECT_EQ(Err(ioctl(device_, PPEXCL)), EINVAL) << "registered shared: too late";
  const int other = open("/dev/parport0", O_RDWR);
  ASSERT_GE(other, 0);
  // PPEXCL only records the wish, so it succeeds even here; the conflict surfaces at the claim,
  // which is where the device gets registered.
  EXPECT_EQ(Err(ioctl(other, PPEXCL)), 0);
  EXPECT_EQ(Err(ioctl(other, PPCLAIM)), ENXIO) << "exclusive while another device is registered";
  close(other);
  // Both descriptors must be closed first, since a device still registered would make the
  // exclusive claim below fail.
  close(device_);
  device_ = open("/dev/parport0", O_RDWR);
  ASSERT_EQ(Err(ioctl(device_, PPEXCL)), 0);
  ASSERT_EQ(Err(ioctl(device_, PPCLAIM)), 0) << "close unregistered the first";
  EXPECT_EQ(Err(ioctl(device_, PPEXCL)), 0) << "already exclusive: not an error";
  const int shared = open("/dev/parport0", O_RDWR);
  EXPECT_EQ(Err(ioctl(shared, PPCLAIM)), ENXIO) << "no one may register beside an exclusive device";
  close(shared);
}

TEST_F(PpdevFakeRules, ControlIsTheKernelsCopyOfBitsZeroToThree) {
  ASSERT_EQ(Err(ioctl(device_, PPCLAIM)), 0);
  unsigned char byte = 0;
  ASSERT_EQ(Err(ioctl(device_, PPRCONTROL, &byte)), 0);
  EXPECT_EQ(byte, 0x0C) << "a new device's saved state, restored by the claim";
  EXPECT_EQ(ppdev_fake::Board().control_register(), 0x0C);
  // 0xDF has bits 0 to 4, 6 and 7 set; only the low four are kept, so it reads back as 0x0F.
  byte = 0xDF;
  ASSERT_EQ(Err(ioctl(device_, PPWCONTROL, &byte)), 0);
  ASSERT_EQ(Err(ioctl(device_, PPRCONTROL, &byte)), 0);
  EXPECT_EQ(byte, 0x0F);
  EXPECT_EQ(ppdev_fake::Board().control_register(), 0x0F);
  // Released and claimed again: the state saved at the release comes back.
  byte = 0x05;
  // 0x05 differs from a new device's 0x0C, so a claim that fell back to the initial state would be
  // noticed.
  ASSERT_EQ(Err(ioctl(device_, PPWCONTROL, &byte)), 0);
  ASSERT_EQ(Err(ioctl(device_, PPRELEASE)), 0);
  ASSERT_EQ(Err(ioctl(device_, PPCLAIM)), 0);
  ASSERT_EQ(Err(ioctl(device_, PPRCONTROL, &byte)), 0);
  EXPECT_EQ(byte, 0x05);
}

TEST(PpdevFakeDevices, MissingAndDeniedPortsAndTheBaseAddressFile) {
  ppdev_fake::Settings s;
  // Settings name ports by device index, while BoardWithPorts takes LPT numbers: this denies
  // /dev/parport2, which is LPT3. LPT2 is not fitted, so /dev/parport1 does not exist.
  s.denied = {2};
  ppdev_fake::Reset(BoardWithPorts({1, 3}), s);
  fake_device::ExpectOpenFails("/dev/parport1", ENOENT);
  fake_device::ExpectOpenFails("/dev/parport2", EACCES);
  // The base address stays readable although the device itself is denied.
  const int fd = open("/proc/sys/dev/parport/parport2/base-addr", O_RDONLY);
  ASSERT_GE(fd, 0);
  char text[32] = {};
  // One byte is held back so that the zero-filled buffer always ends in a terminator for the
  // string comparison.
  EXPECT_GT(read(fd, text, sizeof text - 1), 0);
  close(fd);
  EXPECT_STREQ(text, "956\t1980\n");  // 0x3BC and its ECP registers 0x400 above
  EXPECT_EQ(open("/proc/sys/dev/parport/parport1/base-addr", O_RDONLY), -1);
}

}  // namespace
