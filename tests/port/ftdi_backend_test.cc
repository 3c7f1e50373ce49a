// SPDX-License-Identifier: MIT
// The ftdi backend on the fake libftdi (tests/support/ftdi_fake, linked into
// this program so that its ftdi_* functions stand in front of the
// library's): the rest state before anything is driven, the registers as the
// printer port presents them, DQ read through the open-drain pin or a
// separate input, when the queued commands go out, the release, every
// refusal, and an adapter unplugged under the program.
#include "port/ftdi/ftdi_backend.h"

#include <ftdi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ds1620/ds1620.h"
#include "host/clock.h"
#include "host/exit_hooks.h"
#include "host/idle_wait.h"
#include "port/backend_select.h"
#include "port/lpt.h"
#include "port/port_access.h"
#include "tests/port/fake_device_support.h"
#include "tests/port/register_contract.h"
#include "tests/support/ftdi_fake/ftdi_fake.h"
#include "tests/support/temp_dir.h"

namespace {

using register_contract::PortRegisters;

using fake_device::BoardWithPorts;
using fake_device::Line;
using lpt::kControlRegister;
using lpt::kDataRegister;
using lpt::kStatusRegister;

// DQ_IN on AC4, wired to RS_DQ on the board.
constexpr const char* kWithDqIn =
    "D0=AD0,D1=AD1,D2=AD2,D3=AD3,D4=AD4,D5=AD5,D6=AD6,D7=AD7,E=AC0,RS_DQ=AC1,RST=AC2,CLK=AC3,"
    "DQ_IN=AC4";

class FtdiBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset({}); }
  void Reset(ftdi_fake::Settings fake) {
    fake.log_path = dir_.File("ftdi.log");
    unlink(fake.log_path.c_str());
    ftdi_fake::Reset(BoardWithPorts({1}), fake);
  }
  std::string Log() const { return testsupport::ReadFile(dir_.File("ftdi.log")); }
  static constexpr auto Open = fake_device::OpenSaying;

  // A threadsafe death test runs the fixture anew in a child that ends by
  // _exit or exit, past the directory's destructor: the child removes its
  // own directory on either way out.
  void InDeathTestChild() {
    ChildDir() = dir_.path();
    std::atexit(RemoveChildDir);
  }
  [[noreturn]] static void ChildExit(int status) {
    RemoveChildDir();
    _exit(status);
  }
  static std::string& ChildDir() {
    static std::string path;
    return path;
  }
  static void RemoveChildDir() {
    std::error_code ec;
    if (!ChildDir().empty()) std::filesystem::remove_all(ChildDir(), ec);
  }

  testsupport::TempDir dir_{"ftdi_backend"};
};

INSTANTIATE_TEST_SUITE_P(Ftdi, PortRegisters,
                         ::testing::Values(register_contract::Backend{
                             "ftdi", [] { ftdi_fake::Reset(BoardWithPorts({1}), {}); },
                             [] { return lpt::MakeFtdiBackend({}); }, ftdi_fake::Board}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FtdiBackendTest, TheLinesStartAtTheRestStateInOneCommandPerBus) {
  auto backend = lpt::MakeFtdiBackend({});
  std::string error;
  ASSERT_EQ(Open(*backend, 1, &error), 0x378) << error;
  EXPECT_EQ(error, "");
  // D0-D7 outputs at 0; AC0 E low, AC1 RS_DQ pulled low (an output at 0),
  // AC2 /RST low, AC3 CLK high: value 0x08, outputs 0x0F.
  const std::string log = Log();
  EXPECT_NE(
      log.find("ftdi_sio detached until the channel is released\nopen 232H #0 channel A = ok"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("reset\nbitmode reset\nbitmode MPSSE\nfirst set low 0x00/0xFF"),
            std::string::npos)
      << log;
  const sim::Pins pins = ftdi_fake::Board().pins();
  EXPECT_FALSE(pins.e);
  EXPECT_FALSE(pins.rs_dq);
  EXPECT_FALSE(pins.rst);
  EXPECT_TRUE(pins.clk);
  EXPECT_EQ(pins.data, 0);
  EXPECT_TRUE(ftdi_fake::Board().violations().empty());
  // The check of the command processor (0xAA, then "send immediate") and
  // loopback off with the rest state: two transfers out, and the answer to
  // the check in the first read, not after the chip's latency timer.
  EXPECT_EQ(ftdi_fake::Transfers().writes, 2u);
  EXPECT_EQ(ftdi_fake::Transfers().bytes_out, 2u + 1u + 3u + 3u);
  EXPECT_EQ(ftdi_fake::Transfers().reads, 1u);
  EXPECT_EQ(ftdi_fake::Transfers().bytes_in, 2u);
}

// The registers as the port presents them (register_contract.h), queued: a
// write goes out at the next wait or status read, not before.
TEST_F(FtdiBackendTest, WritesQueuedUntilAWaitOrARead) {
  auto backend = lpt::MakeFtdiBackend({});
  std::string error;
  ASSERT_EQ(Open(*backend, 1, &error), 0x378) << error;
  sim::Board& board = ftdi_fake::Board();
  EXPECT_EQ(backend->write_arrival(), lpt::WriteArrival::kByTheNextWaitOrRead);
  for (std::uint8_t control : {0x00, 0x0F, 0x03}) {
    const auto before = ftdi_fake::Transfers();
    backend->Write(kControlRegister, control);
    backend->Read(kControlRegister);
    EXPECT_EQ(ftdi_fake::Transfers().writes, before.writes) << "queued until the wait";
    backend->BeforeWait(1);
    EXPECT_EQ(ftdi_fake::Transfers().writes, before.writes + 1) << "sent at the wait";
  }
  for (std::uint8_t data : {0xA5, 0x00}) {
    const auto before = ftdi_fake::Transfers();
    backend->Write(kDataRegister, data);
    EXPECT_EQ(backend->Read(kDataRegister), data) << "no transfer to read it back";
    EXPECT_EQ(ftdi_fake::Transfers().writes, before.writes);
    backend->BeforeWait(host::kUntilInput);
    EXPECT_EQ(ftdi_fake::Transfers().writes, before.writes + 1);
  }
  // Three writes, one wait: one transfer, a command for the bytes that
  // change only (ADBUS twice, ACBUS once).
  const auto before = ftdi_fake::Transfers();
  backend->Write(kDataRegister, 0x11);
  backend->Write(kControlRegister, 0x02);
  backend->Write(kDataRegister, 0x22);
  backend->BeforeWait(1);
  EXPECT_EQ(ftdi_fake::Transfers().writes, before.writes + 1);
  EXPECT_EQ(ftdi_fake::Transfers().bytes_out, before.bytes_out + 9);
  EXPECT_EQ(board.data_register(), 0x22);
  // RS_DQ pulled low by the program reads low; released, the pull-up wins.
  // A status read sends what is queued with it: one transfer out, one in.
  backend->Write(kControlRegister, 0x03);
  EXPECT_EQ(backend->Read(kStatusRegister), 0x3F);
  backend->Write(kControlRegister, 0x01);
  const auto read = ftdi_fake::Transfers();
  EXPECT_EQ(backend->Read(kStatusRegister), 0x7F);
  EXPECT_EQ(ftdi_fake::Transfers().writes, read.writes + 1);
  EXPECT_EQ(ftdi_fake::Transfers().reads, read.reads + 1);
  EXPECT_EQ(backend->Read(kStatusRegister), board.status_register());
  backend->Write(kStatusRegister, 0x00);  // the status register takes no writes
  backend->BeforeWait(1);
  EXPECT_EQ(ftdi_fake::Transfers().bytes_out, read.bytes_out + 3 + 2 + 2);
}

// TH and TL as the simulated chip holds them (25.0 C = 50 half degrees,
// 20.0 C = 40) come back through the drivers bit by bit, read from the
// open-drain pin itself, from a separate input, and on channel B of an
// FT2232H. On the real clock, as the fake's board times the pins by it: the
// DS1620's timing holds through the queue.
TEST_F(FtdiBackendTest, DqReadThroughTheOpenDrainPinOrASeparateInput) {
  struct Case {
    const char* what;
    lpt::FtdiSettings settings;
    std::vector<ftdi_fake::Adapter> adapters;
  };
  const Case cases[] = {
      {"RS_DQ", {}, {{"232H", "A"}}},
      {"DQ_IN", {"", "", kWithDqIn}, {{"232H", "A"}}},
      {"FT2232H channel B", {"", "B", ""}, {{"2232H", "D"}}},
      {"FT2232C/D", {}, {{"2232C", "C"}}},
      {"named as lsusb prints it", {"i:0403:6014", "", ""}, {{"232H", "A"}, {"R", "R"}}},
  };
  for (const Case& c : cases) {
    ftdi_fake::Settings fake;
    fake.adapters = c.adapters;
    fake.wiring = c.settings.lines;
    fake.board_channel = c.settings.channel == "B" ? 1 : 0;
    Reset(fake);
    lpt::SetPortBackend(lpt::MakeFtdiBackend(c.settings));
    port = PrinterPortBase(1);
    ASSERT_EQ(port, 0x378) << c.what;
    PortInit();
    EXPECT_EQ(DS1620CommandRead(kDs1620ReadTH), 50) << c.what;
    EXPECT_EQ(DS1620CommandRead(kDs1620ReadTL), 40) << c.what;
    EXPECT_GE(ftdi_fake::Transfers().reads, 18u) << "a round trip per bit";
    EXPECT_TRUE(ftdi_fake::Board().violations().empty())
        << c.what << ": " << ftdi_fake::Board().violations().front().what;
    lpt::SetPortBackend(nullptr);
  }
}

TEST_F(FtdiBackendTest, PinsReleasedWhenTheBackendGoesAwayAndAtProgramEnd) {
  std::string error;
  {
    auto backend = lpt::MakeFtdiBackend({});
    ASSERT_EQ(Open(*backend, 1, &error), 0x378) << error;
    backend->Write(kDataRegister, 0x5A);  // queued: out before the release
  }
  EXPECT_EQ(ftdi_fake::Board().data_register(), 0x5A);
  std::string log = Log();
  const auto inputs = log.find("every pin an input");
  ASSERT_NE(inputs, std::string::npos) << log;
  EXPECT_NE(log.find("close", inputs), std::string::npos) << log;

  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Reset({});
  EXPECT_EXIT(
      {
        InDeathTestChild();
        auto backend = lpt::MakeFtdiBackend({});
        if (backend->Open(1) != 0x378) ChildExit(2);
        host::RunExitHooks();  // as on exit() or an ending signal
        const std::string after = Log();
        ChildExit(after.find("every pin an input") != std::string::npos &&
                          after.find("close") != std::string::npos
                      ? 0
                      : 3);
      },
      testing::ExitedWithCode(0), "");
}

// E let go first, then the other control lines, then the data lines, on any
// wiring; E high at the end is brought low first, so the LCD takes the
// byte on the bus (an instruction here) and nothing after it.
TEST_F(FtdiBackendTest, TheEndLetsGoOfEFirstThenTheControlLinesThenTheData) {
  const char* wirings[] = {
      "",  // the default: D0-D7 on ADBUS, the control lines on ACBUS
      "D0=AC0,D1=AC1,D2=AC2,D3=AC3,D4=AC4,D5=AC5,D6=AC6,D7=AC7,E=AD7,RS_DQ=AD6,RST=AD5,CLK=AD3",
      "D0=AD0,D1=AD1,D2=AD2,D3=AD3,D4=AC4,D5=AC5,D6=AC6,D7=AC7,E=AC3,RS_DQ=AD5,RST=AC1,CLK=AD7",
  };
  for (const char* lines : wirings) {
    ftdi_fake::Settings fake;
    fake.wiring = lines;
    Reset(fake);
    std::size_t release = 0;  // where the release begins in the log
    {
      auto backend = lpt::MakeFtdiBackend({"", "", lines});
      std::string error;
      ASSERT_EQ(Open(*backend, 1, &error), 0x378) << lines << ": " << error;
      backend->Write(kDataRegister, 0x41);
      // E high, RS low (driven, so it has a pin to let go), /RST low, CLK high
      backend->Write(kControlRegister, 0x02);
      backend->BeforeWait(1);
      ASSERT_TRUE(ftdi_fake::Board().pins().e) << lines;
      release = Log().size();
    }
    const sim::Hd44780::Transfer& latched = ftdi_fake::Board().lcd().last_transfer();
    EXPECT_EQ(ftdi_fake::Board().lcd().transfers(), 1u) << lines;
    EXPECT_FALSE(latched.data) << lines;
    EXPECT_EQ(latched.byte, 0x41) << lines;  // set the CGRAM address to 1
    EXPECT_FALSE(ftdi_fake::Board().pins().e) << lines;
    const std::string log = Log();
    const auto at = [&](const std::string& signal) {
      return log.find("let go " + signal + "\n", release);
    };
    ASSERT_NE(at("E"), std::string::npos) << lines << "\n" << log;
    for (const char* control : {"RS_DQ", "RST", "CLK"}) {
      ASSERT_NE(at(control), std::string::npos) << control << "\n" << log;
      EXPECT_LT(at("E"), at(control)) << lines << "\n" << log;
      for (int bit = 0; bit < 8; ++bit) {
        const std::string data = "D" + std::to_string(bit);
        ASSERT_NE(at(data), std::string::npos) << data << "\n" << log;
        EXPECT_LT(at(control), at(data)) << lines << "\n" << log;
      }
    }
    EXPECT_NE(log.find("ftdi_sio attached again", at("D7")), std::string::npos) << log;
  }
}

// A release inside a long wait (an ending signal in delay(), the hooks give
// the adapter back) does not sit out the rest of the wait: the fake's own
// clock shows the pins let go long before the wait would have ended, in the
// order above.
TEST_F(FtdiBackendTest, TheReleaseDoesNotSitOutAPendingWait) {
  constexpr int kWaitMs = 10000;
  std::string error;
  {
    auto backend = lpt::MakeFtdiBackend({});
    ASSERT_EQ(Open(*backend, 1, &error), 0x378) << error;
    backend->Write(kDataRegister, 0x41);
    backend->Write(kControlRegister, 0x02);  // E high
    backend->BeforeWait(kWaitMs);            // out now; the next transfer after the wait
    backend->Write(kControlRegister, 0x03);  // E low, queued when the end comes
  }
  const std::string log = Log();
  const auto stamp = [&](const std::string& what) -> long long {
    const auto line = log.find(what);
    const auto at = log.find(" @", line);
    if (line == std::string::npos || at == std::string::npos) return -1;
    return std::stoll(log.substr(at + 2));
  };
  const long long opened = stamp("first set low");
  const long long released = stamp("every pin an input");
  ASSERT_GE(opened, 0) << log;
  ASSERT_GE(released, opened) << log;
  EXPECT_LT(released - opened, kWaitMs * 1000LL) << log;
  EXPECT_EQ(ftdi_fake::Board().lcd().transfers(), 1u);
  EXPECT_EQ(ftdi_fake::Board().lcd().last_transfer().byte, 0x41);
  const auto e = log.find("let go E\n");
  ASSERT_NE(e, std::string::npos) << log;
  EXPECT_LT(e, log.find("let go RS_DQ\n")) << log;
  EXPECT_LT(log.find("let go RS_DQ\n"), log.find("let go D0\n")) << log;
}

constexpr auto Fake = fake_device::Changed<ftdi_fake::Settings>;
using Refusal = fake_device::BackendRefusal<ftdi_fake::Settings, lpt::FtdiSettings>;

TEST_F(FtdiBackendTest, EveryRefusalIsOneLineAndDrivesNothing) {
  const std::string udev =
      "no permission? a udev rule SUBSYSTEM==\"usb\", ATTRS{idVendor}==\"0403\", "
      "ATTRS{idProduct}==\"6014\", GROUP=\"plugdev\", MODE=\"0660\" and the user in group plugdev "
      "give it";
  const Refusal refusals[] = {
      {"no adapter at all",
       Fake([](ftdi_fake::Settings& s) { s.adapters.clear(); }),
       {},
       1,
       "FT232H/FT2232H adapter 1: no such adapter; no FTDI adapter is plugged in (lsusb lists the "
       "USB devices)"},
      {"none of the kind, the others listed",
       Fake([](ftdi_fake::Settings& s) {
         s.adapters = {{"R", "A50285BI"}, {"232H", ""}};
       }),
       {},
       2,
       "FT232H/FT2232H adapter 2: no such adapter; found: 0403:6001 \"FT232R USB UART\" serial "
       "A50285BI, 0403:6014 \"Single RS232-HS\""},
      {"no such serial",
       {},
       {"s:0x0403:0x6014:NOPE", "", ""},
       1,
       "LPT_FTDI_DEVICE=s:0x0403:0x6014:NOPE: no such adapter; found: 0403:6014 \"Single "
       "RS232-HS\" serial FT6ZQ3XB"},
      {"permission denied",
       Fake([](ftdi_fake::Settings& s) { s.refuse = "denied"; }),
       {},
       1,
       "FT232H/FT2232H adapter 1: cannot open the USB device (usb_open() failed): " + udev},
      {"claimed by another program",
       Fake([](ftdi_fake::Settings& s) { s.refuse = "busy"; }),
       {},
       1,
       "FT232H/FT2232H adapter 1: busy: another program holds it (unable to claim usb device. "
       "Make sure the default FTDI driver is not in use)"},
      {"held by ftdi_sio",
       Fake([](ftdi_fake::Settings& s) { s.refuse = "sio"; }),
       {},
       1,
       "FT232H/FT2232H adapter 1: held by the kernel's ftdi_sio driver, which libftdi could not "
       "detach (inappropriate permissions on device!): rmmod ftdi_sio, or give the user the "
       "device with a udev rule"},
      {"no MPSSE",
       Fake([](ftdi_fake::Settings& s) {
         s.adapters = {{"R", "A50285BI"}};
       }),
       {"i:0x0403:0x6001", "", ""},
       1,
       "LPT_FTDI_DEVICE=i:0x0403:0x6001: an FT232R has no MPSSE with the lines the board needs "
       "(use an FT232H, an FT2232H or an FT2232C/D)"},
      {"channel B of a single-channel chip",
       {},
       {"", "B", ""},
       1,
       "FT232H/FT2232H adapter 1 channel B: busy: another program holds it (unable to claim usb "
       "device. Make sure the default FTDI driver is not in use), or the chip has no channel B"},
      {"bad wiring",
       {},
       {"", "", "D0=AD0"},
       1,
       "LPT_FTDI_LINES=D0=AD0: no line for D1, D2, D3, D4, D5, D6, D7, E, RS_DQ, RST, CLK"},
      {"bad device",
       {},
       {"i:0403", "", ""},
       1,
       "LPT_FTDI_DEVICE=i:0403: VID and PID are hexadecimal numbers up to ffff, as lsusb prints "
       "them (e.g. i:0403:6014)"},
      // The adapter is there: naming it among those found would say nothing.
      {"its USB configuration cannot be set",
       Fake([](ftdi_fake::Settings& s) { s.refuse = "config"; }),
       {},
       1,
       "FT232H/FT2232H adapter 1: cannot set its USB configuration (unable to set usb "
       "configuration. Make sure the default FTDI driver is not in use): another driver or "
       "program holds it (sudo rmmod ftdi_sio, or end the program that uses it)"},
      {"channel B of an FT2232C/D",
       Fake([](ftdi_fake::Settings& s) {
         s.adapters = {{"2232C", "C"}};
       }),
       {"", "B", ""},
       1,
       "FT232H/FT2232H adapter 1 channel B: an FT2232C/D has its MPSSE on channel A only: "
       "LPT_FTDI_CHANNEL=B needs an FT2232H"},
      {"ACBUS4-7 on an FT2232C/D",
       Fake([](ftdi_fake::Settings& s) {
         s.adapters = {{"2232C", "C"}};
       }),
       {"", "", kWithDqIn},
       1,
       "FT232H/FT2232H adapter 1: LPT_FTDI_LINES: DQ_IN=AC4: an FT2232C/D's MPSSE has AC0-AC3 "
       "only, not AC4-AC7"},
      {"E where the UART drives it high",
       {},
       {"", "",
        "D0=AC0,D1=AD1,D2=AD2,D3=AD3,D4=AD4,D5=AD5,D6=AD6,D7=AD7,E=AD0,RS_DQ=AC1,RST=AC2,"
        "CLK=AC3"},
       1,
       "LPT_FTDI_LINES=D0=AC0,D1=AD1,D2=AD2,D3=AD3,D4=AD4,D5=AD5,D6=AD6,D7=AD7,E=AD0,RS_DQ=AC1,"
       "RST=AC2,CLK=AC3: E=AD0: the chip drives AD0, AD2 and AD4 high whenever it is opened (TXD, "
       "RTS# and DTR# of its UART mode); E, CLK and RST need other pins"},
  };
  for (const Refusal& r : refusals) {
    Reset(r.fake);
    auto backend = lpt::MakeFtdiBackend(r.settings);
    std::string error;
    EXPECT_EQ(Open(*backend, r.port, &error), 0) << r.what;
    EXPECT_EQ(error, std::string(program_invocation_short_name) + ": " + r.message + "\n")
        << r.what;
    EXPECT_EQ(ftdi_fake::Transfers().writes, 0u) << r.what << ": nothing driven";
    EXPECT_EQ(ftdi_fake::Board().control_register(), kControlIdle) << r.what;
  }
}

// Unplugged at a line change (its transfer out fails) or at a status read
// (the read's answer never comes back).
TEST_F(FtdiBackendTest, AnAdapterUnpluggedUnderTheProgramEndsItWithOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    long unplug_after;  // transfers: the check, its answer and the rest state come first
    bool read;
    const char* message;
  };
  const Case cases[] = {
      {3, false, "USB write failed: usb bulk write failed"},
      {4, true, "USB read failed: usb bulk read failed"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          InDeathTestChild();
          ftdi_fake::Settings fake;
          fake.unplug_after = c.unplug_after;
          Reset(fake);
          auto backend = lpt::MakeFtdiBackend({});
          if (backend->Open(1) != 0x378) ChildExit(0);
          backend->Write(kControlRegister, 0x00);
          if (c.read) {
            backend->Read(kStatusRegister);
          } else {
            backend->BeforeWait(1);
          }
          ChildExit(0);
        },
        testing::ExitedWithCode(1),
        "^" + std::string(program_invocation_short_name) +
            ": FT232H \\(FT232H/FT2232H adapter 1\\): " + c.message + " \\(unplugged\\?\\)\n$");
  }
}

}  // namespace
