// SPDX-License-Identifier: MIT
// The gpio backend on the fake GPIO character device (tests/support/gpio_fake,
// linked into this program so that its open/ioctl/close stand in front of the
// C library's): the one request and what gpioinfo would show of it, the
// registers as the printer port presents them, DQ read through the
// open-drain line or a separate input, the release, and every refusal.
#include "port/gpio/gpio_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/gpio.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "ds1620/ds1620.h"
#include "host/clock.h"
#include "host/exit_hooks.h"
#include "port/backend_select.h"
#include "port/gpio/gpio_wiring.h"
#include "port/lpt.h"
#include "port/port_access.h"
#include "tests/port/fake_device_support.h"
#include "tests/port/register_contract.h"
#include "tests/support/gpio_fake/gpio_fake.h"

namespace {

using register_contract::PortRegisters;

using fake_device::BoardWithPorts;
using fake_device::Line;
using lpt::kControlRegister;
using lpt::kDataRegister;
using lpt::kStatusRegister;

constexpr const char* kWithDqIn =
    "D0=23,D1=24,D2=25,D3=5,D4=6,D5=12,D6=13,D7=26,E=22,RS_DQ=27,RST=17,CLK=4,DQ_IN=21";

// What GPIO_V2_GET_LINEINFO_IOCTL says of a line of gpiochip0.
gpio_v2_line_info InfoOf(int offset) {
  gpio_v2_line_info info{};
  info.offset = static_cast<std::uint32_t>(offset);
  const int chip = open("/dev/gpiochip0", O_RDWR | O_CLOEXEC);
  EXPECT_GE(chip, 0);
  EXPECT_EQ(ioctl(chip, GPIO_V2_GET_LINEINFO_IOCTL, &info), 0) << std::strerror(errno);
  close(chip);
  return info;
}

// Whether this program holds any line of gpiochip0.
bool AnyLineHeld() {
  for (int offset = 0; offset < 58; ++offset) {
    const gpio_v2_line_info info = InfoOf(offset);
    if ((info.flags & GPIO_V2_LINE_FLAG_USED) &&
        std::string(info.consumer) == program_invocation_short_name) {
      return true;
    }
  }
  return false;
}

class GpioBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { gpio_fake::Reset(BoardWithPorts({1, 2}), {}); }
  static constexpr auto Open = fake_device::OpenSaying;
};

TEST_F(GpioBackendTest, OneRequestOfEveryLineUnderTheProgramsName) {
  auto backend = lpt::MakeGpioBackend(lpt::GpioSettings{"", kWithDqIn});
  std::string error;
  ASSERT_EQ(Open(*backend, 1, &error), 0x378) << error;
  EXPECT_EQ(error, "");
  const board::Wiring w = *lpt::ParseGpioWiring(kWithDqIn, &error);
  for (int s = 0; s < board::kSignalCount; ++s) {
    const gpio_v2_line_info info = InfoOf(w.pin[s]);
    EXPECT_STREQ(info.consumer, program_invocation_short_name) << board::SignalName(s);
    std::uint64_t want = GPIO_V2_LINE_FLAG_USED | GPIO_V2_LINE_FLAG_OUTPUT;
    if (s == board::kRsDq) want |= GPIO_V2_LINE_FLAG_OPEN_DRAIN | GPIO_V2_LINE_FLAG_BIAS_PULL_UP;
    if (s == board::kDqIn) want = GPIO_V2_LINE_FLAG_USED | GPIO_V2_LINE_FLAG_INPUT;
    EXPECT_EQ(info.flags, want) << board::SignalName(s);
  }
  // The lines came up at the port's rest state, nothing moved since.
  sim::Board& board = gpio_fake::Board();
  EXPECT_EQ(board.control_register(), kControlIdle);
  EXPECT_EQ(board.data_register(), 0);
  EXPECT_EQ(gpio_fake::ValueCalls().set_values, 0u);
  EXPECT_EQ(backend->Read(kControlRegister), kControlIdle);
  EXPECT_TRUE(board.violations().empty());
}

// The registers as the port presents them (register_contract.h), on port 2:
// one line call for each write, none for a read or a status write.
TEST_F(GpioBackendTest, OneLineCallPerWriteOnPortTwo) {
  auto backend = lpt::MakeGpioBackend(lpt::GpioSettings{});
  std::string error;
  ASSERT_EQ(Open(*backend, 2, &error), 0x278) << error;
  std::uint64_t sets = gpio_fake::ValueCalls().set_values;
  for (std::uint8_t control : {0x03, 0x00, 0x0F, 0xF3}) {
    backend->Write(kControlRegister, control);
    backend->Read(kControlRegister);
    EXPECT_EQ(gpio_fake::ValueCalls().set_values, ++sets) << "one call for E, RS, /RST, CLK";
  }
  for (std::uint8_t data : {0xA5, 0x00}) {
    backend->Write(kDataRegister, data);
    backend->Read(kDataRegister);
    EXPECT_EQ(gpio_fake::ValueCalls().set_values, ++sets) << "one call for D0-D7";
  }
  backend->Read(kStatusRegister);
  backend->Write(kStatusRegister, 0x00);  // the status register takes no writes
  EXPECT_EQ(gpio_fake::ValueCalls().set_values, sets);
  EXPECT_EQ(backend->Read(kStatusRegister), gpio_fake::Board().status_register());
}

INSTANTIATE_TEST_SUITE_P(Gpio, PortRegisters,
                         ::testing::Values(register_contract::Backend{
                             "gpio", [] { gpio_fake::Reset(BoardWithPorts({1}), {}); },
                             [] { return lpt::MakeGpioBackend(lpt::GpioSettings{}); },
                             gpio_fake::Board}),
                         [](const auto& info) { return std::string(info.param.name); });

// The DS1620 answers a read by pulling RS_DQ low for its 0 bits: TH as the
// simulated chip holds it (25.0 C = 50 half degrees) and TL (20.0 C) come
// back through the drivers, read from the open-drain line itself or from a
// separate input. On a chip whose outputs read back their driven value only
// the separate input sees the DS1620.
TEST_F(GpioBackendTest, DqReadThroughTheOpenDrainLineOrASeparateInput) {
  host::UseVirtualClock();
  struct Case {
    const char* lines;
    bool outputs_read_driven;
    std::uint16_t th, tl;
  };
  const Case cases[] = {{"", false, 50, 40},
                        {kWithDqIn, false, 50, 40},
                        {kWithDqIn, true, 50, 40},
                        {"", true, 0x1FF, 0x1FF}};
  for (const Case& c : cases) {
    gpio_fake::Settings fake;
    fake.wiring = c.lines;
    fake.outputs_read_driven = c.outputs_read_driven;
    gpio_fake::Reset(BoardWithPorts({1}), fake);
    lpt::SetPortBackend(lpt::MakeGpioBackend(lpt::GpioSettings{"", c.lines}));
    port = PrinterPortBase(1);
    ASSERT_EQ(port, 0x378);
    PortInit();
    const std::string what = std::string(*c.lines ? "DQ_IN" : "RS_DQ") +
                             (c.outputs_read_driven ? ", outputs read driven" : "");
    EXPECT_EQ(DS1620CommandRead(kDs1620ReadTH), c.th) << what;
    EXPECT_EQ(DS1620CommandRead(kDs1620ReadTL), c.tl) << what;
    EXPECT_GE(gpio_fake::ValueCalls().get_values, 18u) << "one read per bit";
    lpt::SetPortBackend(nullptr);
  }
}

TEST_F(GpioBackendTest, LinesGivenBackWhenTheBackendGoesAwayAndAtProgramEnd) {
  std::string error;
  {
    auto first = lpt::MakeGpioBackend(lpt::GpioSettings{});
    ASSERT_EQ(Open(*first, 1, &error), 0x378) << error;
    EXPECT_TRUE(AnyLineHeld());
  }
  EXPECT_FALSE(AnyLineHeld()) << "the lines were not given back";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto backend = lpt::MakeGpioBackend(lpt::GpioSettings{});
        if (backend->Open(1) != 0x378 || !AnyLineHeld()) _exit(2);
        host::RunExitHooks();  // as on exit() or an ending signal
        _exit(AnyLineHeld() ? 3 : 0);
      },
      testing::ExitedWithCode(0), "");
}

constexpr auto Fake = fake_device::Changed<gpio_fake::Settings>;
using Refusal = fake_device::BackendRefusal<gpio_fake::Settings, lpt::GpioSettings>;

TEST_F(GpioBackendTest, EveryRefusalIsOneLineAndDrivesNothing) {
  const std::string held_lines = "held by \"w1-gpio\" (gpioinfo lists who holds which line)";
  const Refusal refusals[] = {
      {"no such chip",
       {},
       {},
       3,
       "/dev/gpiochip2: No such file or directory (no such GPIO chip: gpiodetect lists them, "
       "LPT_GPIO_CHIP names one; LPT_BACKEND=sim runs the simulated add-on)"},
      {"permission",
       Fake([](gpio_fake::Settings& s) { s.denied = {0}; }),
       {},
       1,
       "/dev/gpiochip0: Permission denied (is the user in group gpio?)"},
      {"not a GPIO chip",
       {},
       {"/dev/null", ""},
       1,
       "/dev/null: Inappropriate ioctl for device (not a GPIO character device)"},
      {"held by another consumer",
       Fake([](gpio_fake::Settings& s) {
         s.held = {{27, "w1-gpio"}};
       }),
       {},
       1,
       "/dev/gpiochip0: line 27 (RS_DQ): Device or resource busy: " + held_lines},
      {"taken between the check and the request",
       Fake([](gpio_fake::Settings& s) {
         s.taken_at_request = {{22, "another-program"}};
       }),
       {},
       1,
       "/dev/gpiochip0: line 22 (E): Device or resource busy: held by \"another-program\" "
       "(gpioinfo lists who holds which line)"},
      {"line beyond the chip",
       Fake([](gpio_fake::Settings& s) { s.lines = 20; }),
       {},
       1,
       "/dev/gpiochip0: line 23 (D0): beyond the chip, whose lines are 0 to 19 (LPT_GPIO_LINES "
       "sets the lines, LPT_GPIO_CHIP the chip)"},
      {"unknown signal",
       {},
       {"", "D0=5,LED=6"},
       1,
       "LPT_GPIO_LINES: unknown signal \"LED\" (the signals are D0-D7, E, RS_DQ, RST, CLK and "
       "DQ_IN)"},
      {"a line used twice",
       {},
       {"", "D0=5,D1=5"},
       1,
       "LPT_GPIO_LINES: line 5 is given to both D0 and D1"},
      {"missing lines",
       {},
       {"", "D0=5"},
       1,
       "LPT_GPIO_LINES: no line for D1, D2, D3, D4, D5, D6, D7, E, RS_DQ, RST, CLK"},
  };
  for (const Refusal& r : refusals) {
    gpio_fake::Reset(BoardWithPorts({1, 2}), r.fake);
    auto backend = lpt::MakeGpioBackend(r.settings);
    std::string error;
    EXPECT_EQ(Open(*backend, r.port, &error), 0) << r.what;
    EXPECT_EQ(error, Line(r.message.substr(0, r.message.find(": ")),
                          r.message.substr(r.message.find(": ") + 2)))
        << r.what;
    EXPECT_EQ(gpio_fake::ValueCalls().set_values, 0u) << r.what;
    if (r.fake.denied.empty() && r.fake.lines == 58) {
      EXPECT_FALSE(AnyLineHeld()) << r.what;
    }
    EXPECT_EQ(gpio_fake::Board().control_register(), kControlIdle) << r.what;
  }
}

TEST_F(GpioBackendTest, ValueCallThatFailsEndsTheProgram) {
  // The fake forgets the request: calls on it now fail (ENOTTY), as they
  // would if the chip went away under the program.
  fake_device::ExpectLostDeviceEndsTheProgram(
      [] { return lpt::MakeGpioBackend(lpt::GpioSettings{}); },
      [] { gpio_fake::Reset(BoardWithPorts({1}), {}); },
      "/dev/gpiochip0: GPIO_V2_LINE_SET_VALUES_IOCTL failed: Inappropriate ioctl for device");
}

}  // namespace
