// SPDX-License-Identifier: MIT
// The fake GPIO character device keeps the kernel's rules
// (drivers/gpio/gpiolib-cdev.c), so that the backend tested on it would work
// on a real chip: raw ioctls, as a program would make them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/gpio.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "tests/port/fake_device_support.h"
#include "tests/support/gpio_fake/gpio_fake.h"

namespace {

// The default wiring's lines of RS_DQ and D0.
constexpr std::uint32_t kRsDq = 27;
constexpr std::uint32_t kD0 = 23;

using fake_device::BoardWithPorts;
using fake_device::Err;

// The descriptor is gpiochip0's.
class GpioFakeRules : public fake_device::OpenedDevice {
 protected:
  void SetUp() override {
    gpio_fake::Settings s;
    s.lines = 32;
    s.held = {{3, "i2c"}};
    gpio_fake::Reset(BoardWithPorts({1}), s);
    OpenDevice("/dev/gpiochip0");
  }

  // A request of `offsets`, every line with `flags` and starting at the bits
  // of `values`; the line descriptor in *fd.
  int Request(std::initializer_list<std::uint32_t> offsets, std::uint64_t flags,
              std::uint64_t values, int* fd) {
    gpio_v2_line_request req{};
    for (std::uint32_t o : offsets) req.offsets[req.num_lines++] = o;
    std::snprintf(req.consumer, sizeof req.consumer, "test");
    req.config.flags = flags;
    // The starting values travel as one attribute whose mask covers all 64 bits, so every
    // requested line takes its own bit of `values`. Input requests carry it too, and it does not
    // make them fail.
    req.config.num_attrs = 1;
    req.config.attrs[0].attr.id = GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES;
    req.config.attrs[0].attr.values = values;
    req.config.attrs[0].mask = ~std::uint64_t{0};
    // A refused request yields no descriptor, so *fd becomes -1 and there is nothing to close.
    // After a success the caller owns *fd, and the lines stay held until it is closed.
    const int result = Err(ioctl(device_, GPIO_V2_GET_LINE_IOCTL, &req));
    *fd = result == 0 ? req.fd : -1;
    return result;
  }

  // Any failure here counts against the test, so calls that are meant to be refused go to ioctl
  // directly instead.
  gpio_v2_line_info Info(std::uint32_t offset) {
    gpio_v2_line_info info{};
    info.offset = offset;
    EXPECT_EQ(Err(ioctl(device_, GPIO_V2_GET_LINEINFO_IOCTL, &info)), 0);
    return info;
  }

  // Mask and result count lines by their place in the request, not by chip offset. Needs the
  // request's descriptor, not device_.
  static std::uint64_t Get(int fd, std::uint64_t mask) {
    gpio_v2_line_values v{};
    v.mask = mask;
    EXPECT_EQ(Err(ioctl(fd, GPIO_V2_LINE_GET_VALUES_IOCTL, &v)), 0);
    return v.bits;
  }
  // Hands back the error instead of expecting success, because refused writes (EINVAL, EPERM) are
  // part of what is tested.
  static int Set(int fd, std::uint64_t mask, std::uint64_t bits) {
    gpio_v2_line_values v{};
    v.mask = mask;
    v.bits = bits;
    return Err(ioctl(fd, GPIO_V2_LINE_SET_VALUES_IOCTL, &v));
  }
};

TEST_F(GpioFakeRules, ChipAndLineInfo) {
  gpiochip_info chip{};
  ASSERT_EQ(Err(ioctl(device_, GPIO_GET_CHIPINFO_IOCTL, &chip)), 0);
  EXPECT_STREQ(chip.name, "gpiochip0");
  EXPECT_EQ(chip.lines, 32u);
  const gpio_v2_line_info free_line = Info(5);
  EXPECT_STREQ(free_line.name, "GPIO5");
  EXPECT_STREQ(free_line.consumer, "");
  EXPECT_FALSE(free_line.flags & GPIO_V2_LINE_FLAG_USED);
  const gpio_v2_line_info held = Info(3);
  EXPECT_STREQ(held.consumer, "i2c");
  EXPECT_TRUE(held.flags & GPIO_V2_LINE_FLAG_USED);

  gpio_v2_line_info beyond{};
  beyond.offset = 32;
  EXPECT_EQ(Err(ioctl(device_, GPIO_V2_GET_LINEINFO_IOCTL, &beyond)), EINVAL);
  // Offset 1 is valid, so only the nonzero padding can be the cause of EINVAL.
  gpio_v2_line_info padded{};
  padded.offset = 1;
  padded.padding[2] = 1;
  EXPECT_EQ(Err(ioctl(device_, GPIO_V2_GET_LINEINFO_IOCTL, &padded)), EINVAL);
  EXPECT_EQ(Err(ioctl(device_, GPIO_V2_LINE_GET_VALUES_IOCTL, &padded)), ENOTTY)
      << "value calls belong to a request";
}

TEST_F(GpioFakeRules, RequestsTheKernelRefuses) {
  int fd;
  struct Case {
    const char* what;
    std::initializer_list<std::uint32_t> offsets;
    std::uint64_t flags;
    int err;
  };
  const Case cases[] = {
      {"beyond the chip", {5, 32}, GPIO_V2_LINE_FLAG_OUTPUT, EINVAL},
      {"no lines", {}, GPIO_V2_LINE_FLAG_OUTPUT, EINVAL},
      {"input and output", {5}, GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_OUTPUT, EINVAL},
      {"open-drain input", {5}, GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_OPEN_DRAIN, EINVAL},
      {"bias without direction", {5}, GPIO_V2_LINE_FLAG_BIAS_PULL_UP, EINVAL},
      {"two biases",
       {5},
       GPIO_V2_LINE_FLAG_OUTPUT | GPIO_V2_LINE_FLAG_BIAS_PULL_UP | GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN,
       EINVAL},
      {"edges on an output", {5}, GPIO_V2_LINE_FLAG_OUTPUT | GPIO_V2_LINE_FLAG_EDGE_RISING, EINVAL},
      {"held by another consumer", {5, 3}, GPIO_V2_LINE_FLAG_OUTPUT, EBUSY},
      {"one line twice", {5, 6, 5}, GPIO_V2_LINE_FLAG_OUTPUT, EBUSY},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Request(c.offsets, c.flags, 0, &fd), c.err) << c.what;
    EXPECT_FALSE(Info(5).flags & GPIO_V2_LINE_FLAG_USED) << c.what << ": a refusal holds nothing";
  }
  ASSERT_EQ(Request({5, 6}, GPIO_V2_LINE_FLAG_OUTPUT, 0, &fd), 0);
  int second;
  EXPECT_EQ(Request({6}, GPIO_V2_LINE_FLAG_OUTPUT, 0, &second), EBUSY) << "requested twice";
  close(fd);
}

TEST_F(GpioFakeRules, ValuesOnlyOnTheRequestsMaskedOutputs) {
  int out, in;
  ASSERT_EQ(Request({5, 6, 7}, GPIO_V2_LINE_FLAG_OUTPUT, 0b101, &out), 0);
  ASSERT_EQ(Request({8}, GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_BIAS_PULL_UP, 0, &in), 0);
  EXPECT_EQ(Get(out, 0b111), 0b101u) << "started at the request's output values";
  EXPECT_EQ(Set(out, 0, 0b111), EINVAL) << "an empty mask";
  EXPECT_EQ(Set(out, 0b010, 0b111), 0);
  EXPECT_EQ(Get(out, 0b111), 0b111u) << "only line 1 of the request changed";
  EXPECT_EQ(Set(out, 0b001, 0b000), 0);
  EXPECT_EQ(Get(out, 0b011), 0b010u) << "bits outside the read mask are not given";
  EXPECT_EQ(Set(in, 0b1, 0b1), EPERM) << "an input takes no value";
  EXPECT_EQ(Get(in, 0b1), 0b1u) << "an input with the pull-up on";
  gpio_v2_line_values none{};
  EXPECT_EQ(Err(ioctl(out, GPIO_V2_LINE_GET_VALUES_IOCTL, &none)), EINVAL) << "an empty mask";
  close(out);
  close(in);
}

TEST_F(GpioFakeRules, OpenDrainReadsTheWireAndActiveLowInverts) {
  int fd;
  const std::uint64_t od = GPIO_V2_LINE_FLAG_OUTPUT | GPIO_V2_LINE_FLAG_OPEN_DRAIN;
  ASSERT_EQ(Request({kRsDq, 9}, od, 0b11, &fd), 0);
  sim::Board& board = gpio_fake::Board();
  EXPECT_TRUE(board.pins().rs_dq);
  EXPECT_EQ(Get(fd, 0b11), 0b01u) << "RS_DQ released reads the wire, high; line 9 floats low";
  ASSERT_EQ(Set(fd, 0b01, 0b00), 0);
  EXPECT_FALSE(board.pins().rs_dq);
  EXPECT_EQ(Get(fd, 0b01), 0u);
  close(fd);

  // Active low: value 1 is the low level, on the pins and when read back.
  ASSERT_EQ(Request({kD0}, GPIO_V2_LINE_FLAG_OUTPUT | GPIO_V2_LINE_FLAG_ACTIVE_LOW, 0, &fd), 0);
  // The request started D0 at value 0, which active low turns into a high pin.
  EXPECT_EQ(board.pins().data & 1, 1);
  ASSERT_EQ(Set(fd, 1, 1), 0);
  EXPECT_EQ(board.pins().data & 1, 0);
  EXPECT_EQ(Get(fd, 1), 1u);
  close(fd);
}

TEST_F(GpioFakeRules, ClosingTheRequestReleasesTheLinesClosingTheChipDoesNot) {
  int fd;
  ASSERT_EQ(Request({5}, GPIO_V2_LINE_FLAG_OUTPUT, 0, &fd), 0);
  const gpio_v2_line_info held = Info(5);
  EXPECT_STREQ(held.consumer, "test");
  EXPECT_EQ(held.flags, GPIO_V2_LINE_FLAG_USED | GPIO_V2_LINE_FLAG_OUTPUT);
  close(device_);
  ASSERT_NO_FATAL_FAILURE(OpenDevice("/dev/gpiochip0"));
  EXPECT_TRUE(Info(5).flags & GPIO_V2_LINE_FLAG_USED) << "the request outlives the chip's fd";
  EXPECT_EQ(Set(fd, 1, 1), 0);
  close(fd);
  EXPECT_FALSE(Info(5).flags & GPIO_V2_LINE_FLAG_USED);
  int again;
  // Would be EBUSY if closing fd had only cleared the flag and not freed the line.
  EXPECT_EQ(Request({5}, GPIO_V2_LINE_FLAG_OUTPUT, 0, &again), 0);
  close(again);
}

// Ports 1 and 2 give the fake gpiochip0 and gpiochip1. Chip 2 is therefore missing (ENOENT), while
// chip 1 exists but is denied (EACCES), and the denial must not spread to chip 0.
TEST(GpioFakeDevices, MissingAndDeniedChips) {
  gpio_fake::Settings s;
  s.denied = {1};
  gpio_fake::Reset(BoardWithPorts({1, 2}), s);
  fake_device::ExpectOpenFails("/dev/gpiochip2", ENOENT);
  fake_device::ExpectOpenFails("/dev/gpiochip1", EACCES);
  const int fd = open("/dev/gpiochip0", O_RDWR);
  EXPECT_GE(fd, 0);
  close(fd);
}

}  // namespace
