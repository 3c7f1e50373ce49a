// SPDX-License-Identifier: MIT
// A program that ends with E high, whatever the backend, brings E low before
// the port is given back (the LCD latches the byte on the bus, the one being
// written); with E low, or no line moved at all, the end writes nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/exit_hooks.h"
#include "port/backend_select.h"
#include "port/contract/held_device.h"
#include "port/contract/port_backend.h"
#include "port/port_access.h"

namespace {

struct Written {
  int reg;
  std::uint8_t value;
};

// Port 1 at 0x378; remembers the writes, and checks at its own end (a hook
// registered before the port was opened, as a backend's release is, so it
// runs after the port's hooks) what the end wrote.
class EndWatchingPort : public lpt::PortBackend {
 public:
  std::uint16_t Open(int n) override { return n == 1 ? 0x378 : 0; }
  std::uint8_t Read(int) override { return 0; }
  void Write(int reg, std::uint8_t value) override { writes.push_back({reg, value}); }
  std::vector<Written> writes;
};

EndWatchingPort* g_port = nullptr;
std::size_t g_writes_before_end = 0;
int g_expected_end_write = -1;  // the control value the end writes, -1 = none

void CheckTheEnd() {
  const std::vector<Written>& w = g_port->writes;
  if (g_expected_end_write < 0) _exit(w.size() == g_writes_before_end ? 0 : 3);
  if (w.size() != g_writes_before_end + 1) _exit(4);
  _exit(w.back().reg == lpt::kControlRegister && w.back().value == g_expected_end_write ? 0 : 5);
}

struct Case {
  const char* what;
  std::vector<std::uint8_t> control_writes;
  int end_write;
};

TEST(EnableDroppedAtEnd, EHighAtTheEndIsBroughtLowAndNothingElseMoves) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Case cases[] = {
      {"E high, RS high", {0x03, 0x00}, 0x01},
      {"E high, RS low, CLK low, /RST high", {0x03, 0x0E}, 0x0F},
      {"E low at the end", {0x02, 0x03}, -1},
      {"E low, the rest as left", {0x00, 0x09}, -1},
      {"no line moved", {}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          auto backend = std::make_unique<EndWatchingPort>();
          g_port = backend.get();
          host::AtProgramEnd(CheckTheEnd);
          lpt::SetPortBackend(std::move(backend));
          if (PrinterPortBase(1) != 0x378) _exit(2);
          IoWriteByte(0x378, 0x41);  // a byte on the bus
          for (std::uint8_t v : c.control_writes) IoWriteByte(0x37A, v);
          g_writes_before_end = g_port->writes.size();
          g_expected_end_write = c.end_write;
          host::RunExitHooks();  // as exit() or an ending signal would
          _exit(6);
        },
        testing::ExitedWithCode(0), "")
        << c.what;
  }
}

// A device that goes away under the program (a gpio chip unbound, a USB
// expander unplugged): every write is an ioctl on /dev/null, which fails
// (ENOTTY) like a call on a device the kernel no longer has.
class VanishingPort : public lpt::PortBackend {
 public:
  std::uint16_t Open(int n) override {
    device_.Hold(open("/dev/null", O_RDWR | O_CLOEXEC), "/dev/gone");
    return n == 1 ? 0x378 : 0;
  }
  std::uint8_t Read(int) override { return 0; }
  void Write(int, std::uint8_t) override {
    ++writes;
    if (gone) {
      int unused = 0;
      device_.Call(FIONREAD, &unused, "the write");
    }
  }
  bool gone = false;
  int writes = 0;

 private:
  lpt::HeldDevice device_{[](int fd) { close(fd); }};
};

VanishingPort* g_vanishing = nullptr;
int g_writes_at_exit = 0;

// Registered before the port opened, so it runs after the port's hooks: they
// did not end the program.
void SayTheLaterHooksRan() {
  std::fprintf(stderr, "later hooks ran, %d writes at the end\n",
               g_vanishing->writes - g_writes_at_exit);
}

// In a death test's child: the port on a VanishingPort, LPT1 found, and
// the hook that reports after the end's write.
void StartOnAVanishingPort() {
  // The backend's place first, so that it outlives the exit handler.
  lpt::SetPortBackend(nullptr);
  auto backend = std::make_unique<VanishingPort>();
  g_vanishing = backend.get();
  host::AtProgramEnd(SayTheLaterHooksRan);
  lpt::SetPortBackend(std::move(backend));
  if (PrinterPortBase(1) != 0x378) _exit(2);
}

TEST(EnableDroppedAtEnd, AGoneDeviceFailsTheEndOnceAndTheLaterHooksStillRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string failed = std::string(program_invocation_short_name) +
                             ": /dev/gone: the write failed: Inappropriate ioctl for device\n";
  // E is high when the device goes away.
  EXPECT_EXIT(
      {
        StartOnAVanishingPort();
        IoWriteByte(0x37A, 0x00);
        g_vanishing->gone = true;
        g_writes_at_exit = g_vanishing->writes;
        std::exit(0);  // the program ends with E high: the end's write fails
      },
      testing::ExitedWithCode(1), "^" + failed + "later hooks ran, 1 writes at the end\n$");
  // The device went away under a write that raised E: the program ends with
  // that one message, and the end sends the device nothing more.
  EXPECT_EXIT(
      {
        StartOnAVanishingPort();
        IoWriteByte(0x37A, 0x03);
        g_vanishing->gone = true;
        g_writes_at_exit = g_vanishing->writes + 1;  // the failing one
        IoWriteByte(0x37A, 0x00);
        _exit(3);
      },
      testing::ExitedWithCode(1), "^" + failed + "later hooks ran, 0 writes at the end\n$");
}

}  // namespace
