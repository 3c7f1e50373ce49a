// SPDX-License-Identifier: MIT
// The ftdi backend's settings as a person writes them: libftdi's description
// strings for the adapter, the channel, the wiring on the breakout's pin
// names, and every mistake refused with the setting and its reason.
#include "port/ftdi/ftdi_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using lpt::FtdiDevice;
using By = FtdiDevice::By;

// Builds the expected device for the forms that name USB ids. Fields it doesn't set, bus and
// address, keep FtdiDevice's own defaults, and the parsed device is compared with the result as a
// whole.
FtdiDevice Ids(By by, int vendor, int product, unsigned index = 0, std::string serial = "") {
  FtdiDevice d;
  d.by = by;
  d.vendor = vendor;
  d.product = product;
  d.index = index;
  d.serial = std::move(serial);
  return d;
}
// Counterpart of Ids for the d:BUS/DEV form: vendor, product, index and serial stay at their
// defaults.
FtdiDevice At(int bus, int address) {
  FtdiDevice d;
  d.by = By::kBusAddress;
  d.bus = bus;
  d.address = address;
  return d;
}

// A device string and the device it must parse to.
struct GoodDevice {
  const char* text;
  FtdiDevice device;
};

TEST(FtdiSettings, TheFourDescriptionStringsAndTheDefault) {
  // An empty string is the default-constructed device. The 0x prefix may be left out and may be
  // 0X. A serial runs to the end of the string, so a further colon belongs to it: A:B. BUS and DEV
  // are decimal even with leading zeros: 017 is 17, not octal 15.
  const GoodDevice cases[] = {
      {"", {}},
      {"i:0x0403:0x6014", Ids(By::kVidPid, 0x0403, 0x6014)},
      // As lsusb prints them ("ID 0403:6014"): hexadecimal without 0x.
      {"i:0403:6014", Ids(By::kVidPid, 0x0403, 0x6014)},
      {"i:0403:6010:1", Ids(By::kVidPidIndex, 0x0403, 0x6010, 1)},
      {"s:0403:6014:FT6ZQ3XB", Ids(By::kSerial, 0x0403, 0x6014, 0, "FT6ZQ3XB")},
      {"i:1d50:602b", Ids(By::kVidPid, 0x1D50, 0x602B)},
      {"i:0X1D50:0x602B", Ids(By::kVidPid, 0x1D50, 0x602B)},
      {"i:0x0403:0x6010:2", Ids(By::kVidPidIndex, 0x0403, 0x6010, 2)},
      {"s:0x0403:0x6014:FT6ZQ3XB", Ids(By::kSerial, 0x0403, 0x6014, 0, "FT6ZQ3XB")},
      {"s:0x0403:0x6014:A:B", Ids(By::kSerial, 0x0403, 0x6014, 0, "A:B")},
      {"d:001/017", At(1, 17)},
      {"d:3/4", At(3, 4)},
  };
  for (const GoodDevice& c : cases) {
    std::string error;
    const auto d = lpt::ParseFtdiDevice(c.text, &error);
    // Stops the test at the first string refused, because the next line dereferences the result.
    ASSERT_TRUE(d) << c.text << ": " << error;
    EXPECT_EQ(*d, c.device) << c.text;
  }
  // The way back writes one fixed form: ids get 0x and four digits, and bus and address are padded
  // to three, so 1 and 17 give 001/017.
  EXPECT_EQ(lpt::FtdiDeviceString(Ids(By::kVidPidIndex, 0x0403, 0x6010, 2)), "i:0x0403:0x6010:2");
  EXPECT_EQ(lpt::FtdiDeviceString(At(1, 17)), "d:001/017");
}

// The three settings, the ones not given unset.
lpt::FtdiSettings S(std::string device, std::string channel = "", std::string lines = "") {
  // The braces fill FtdiSettings by position. All three are strings, so a changed member order
  // would still compile and put them in the wrong settings.
  return {std::move(device), std::move(channel), std::move(lines)};
}

// Settings that must be refused, and the whole message expected for them.
struct Bad {
  lpt::FtdiSettings settings;
  const char* error;
};

TEST(FtdiSettings, MistakesNameTheSettingAndTheReason) {
  // Each message quotes the value as written, then gives the reason. A trailing colon after the
  // ids counts as an empty INDEX, not as none given. A bad or doubly used pin is reported ahead of
  // the lines still missing: D0=AD8 alone complains of the pin, not of D1.
  const Bad cases[] = {
      {S("x:1:2"),
       "LPT_FTDI_DEVICE=x:1:2: not i:VID:PID, i:VID:PID:INDEX, s:VID:PID:SERIAL or d:BUS/DEV"},
      {S("0403:6014"),
       "LPT_FTDI_DEVICE=0403:6014: not i:VID:PID, i:VID:PID:INDEX, s:VID:PID:SERIAL or "
       "d:BUS/DEV"},
      {S("i:0x0403"),
       "LPT_FTDI_DEVICE=i:0x0403: VID and PID are hexadecimal numbers up to ffff, as lsusb "
       "prints them (e.g. i:0403:6014)"},
      {S("i:0x10000:0x6014"),
       "LPT_FTDI_DEVICE=i:0x10000:0x6014: VID and PID are hexadecimal numbers up to ffff, as "
       "lsusb prints them (e.g. i:0403:6014)"},
      // Decimal ids are hexadecimal digits too: 24596 is beyond ffff.
      {S("i:1027:24596"),
       "LPT_FTDI_DEVICE=i:1027:24596: VID and PID are hexadecimal numbers up to ffff, as lsusb "
       "prints them (e.g. i:0403:6014)"},
      {S("i:0403:60g4"),
       "LPT_FTDI_DEVICE=i:0403:60g4: VID and PID are hexadecimal numbers up to ffff, as lsusb "
       "prints them (e.g. i:0403:6014)"},
      {S("i:0x0403:0x6014:"), "LPT_FTDI_DEVICE=i:0x0403:0x6014:: INDEX is a number from 0 to 999"},
      {S("i:0x0403:0x6014:one"),
       "LPT_FTDI_DEVICE=i:0x0403:0x6014:one: INDEX is a number from 0 to 999"},
      {S("s:0x0403:0x6014:"),
       "LPT_FTDI_DEVICE=s:0x0403:0x6014:: no serial number after s:VID:PID:"},
      {S("d:1"),
       "LPT_FTDI_DEVICE=d:1: BUS and DEV are decimal numbers from 1 to 255, as lsusb prints them"},
      {S("d:0x1/2"),
       "LPT_FTDI_DEVICE=d:0x1/2: BUS and DEV are decimal numbers from 1 to 255, as lsusb prints "
       "them"},
      {S("", "C"), "LPT_FTDI_CHANNEL=C: the channel is A or B"},
      {S("", "", "D0=AD0"),
       "LPT_FTDI_LINES=D0=AD0: no line for D1, D2, D3, D4, D5, D6, D7, E, RS_DQ, RST, CLK"},
      {S("", "", "D0=AD8"),
       "LPT_FTDI_LINES=D0=AD8: D0=AD8: the pin is not one of AD0-AD7 and AC0-AC9"},
      {S("", "", "D0=23"),
       "LPT_FTDI_LINES=D0=23: D0=23: the pin is not one of AD0-AD7 and AC0-AC9"},
      {S("", "", "D0=AD0,E=ad0"), "LPT_FTDI_LINES=D0=AD0,E=ad0: pin AD0 is given to both D0 and E"},
      {S("", "",
         "D0=AC4,D1=AD1,D2=AD2,D3=AD3,D4=AD4,D5=AD5,D6=AD6,D7=AD7,E=AC0,RS_DQ=AC1,RST=AC2,CLK=AC8"),
       "LPT_FTDI_LINES=D0=AC4,D1=AD1,D2=AD2,D3=AD3,D4=AD4,D5=AD5,D6=AD6,D7=AD7,E=AC0,RS_DQ=AC1,"
       "RST=AC2,CLK=AC8: CLK=AC8: AC8 and AC9 are not MPSSE pins (use AD0-AD7 or AC0-AC7)"},
  };
  for (const Bad& c : cases) {
    std::string error;
    EXPECT_FALSE(lpt::ParseFtdiSettings(c.settings, &error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

// The chip's UART mode, which every open passes through, drives TXD, RTS#
// and DTR# (AD0, AD2, AD4) high: E, CLK and /RST may not be there, the data
// lines and RS_DQ may.
TEST(FtdiSettings, NoStrobeOrClockWhereTheUartDrivesThePinHigh) {
  // Indexed by signal minus kE, so the order must follow the board's numbering of these four
  // signals.
  const char* defaults[] = {"AC0", "AC1", "AC2", "AC3"};  // E, RS_DQ, RST, CLK
  // Tries 4 signals on 8 pins, 32 wirings, of which 9 must be refused: E, RST and CLK on each of
  // AD0, AD2 and AD4.
  for (int signal : {board::kE, board::kRsDq, board::kRst, board::kClk}) {
    for (int pin = 0; pin < 8; ++pin) {
      // The signal on ADpin, the data line of ADpin on the signal's own pin.
      std::string lines;
      for (int bit = 0; bit < 8; ++bit) {
        // Swapping the two pins keeps the wiring complete and free of duplicates, so that no other
        // rule can refuse it. For CLK on AD4, the lists hold D4=AC3 and CLK=AD4.
        lines += "D" + std::to_string(bit) + "=" +
                 (bit == pin ? defaults[signal - board::kE] : "AD" + std::to_string(bit)) + ",";
      }
      for (int s = board::kE; s <= board::kClk; ++s) {
        lines += std::string(board::SignalName(s)) + "=" +
                 (s == signal ? "AD" + std::to_string(pin) : defaults[s - board::kE]) +
                 (s == board::kClk ? "" : ",");
      }
      const bool uart_pin = pin == 0 || pin == 2 || pin == 4;
      const bool refused = uart_pin && signal != board::kRsDq;
      std::string error;
      // Checked both ways: the 23 allowed wirings must parse as well, among them RS_DQ on all
      // eight pins.
      EXPECT_EQ(!lpt::ParseFtdiSettings(S("", "", lines), &error), refused) << lines;
      if (refused) {
        EXPECT_EQ(error, "LPT_FTDI_LINES=" + lines + ": " + board::SignalName(signal) + "=AD" +
                             std::to_string(pin) +
                             ": the chip drives AD0, AD2 and AD4 high whenever it is opened "
                             "(TXD, RTS# and DTR# of its UART mode); E, CLK and RST need other "
                             "pins");
      }
    }
  }
}

TEST(FtdiSettings, DefaultWiringIsTheBreakoutsD0ToD7AndC0ToC3) {
  std::string error;
  const auto config = lpt::ParseFtdiSettings(S(""), &error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->channel, 0);
  EXPECT_EQ(config->device.by, By::kDefault);
  // The default is compared with its written-out form, parsed by the same code, so this test
  // depends on no pin numbers.
  const auto written = lpt::ParseFtdiWiring(
      "D0=AD0,D1=AD1,D2=AD2,D3=AD3,D4=AD4,D5=AD5,D6=AD6,D7=AD7,E=AC0,RS_DQ=AC1,RST=AC2,CLK=AC3",
      &error);
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(config->wiring.pin, written->pin);
  // DQ_IN is optional, and -1 marks it as not wired.
  EXPECT_EQ(config->wiring.pin[board::kDqIn], -1);
}

// E, RST and CLK sit on AD1, AD3 and AD5 here, clear of the pins the UART mode drives high.
TEST(FtdiSettings, ChannelBAndAWiringWithDqInInAnyCase) {
  std::string error;
  const auto config = lpt::ParseFtdiSettings(
      S("", "b",
        "d0=ac0,d1=ac1,d2=ac2,d3=ac3,d4=ac4,d5=ac5,d6=ac6,d7=ac7,e=ad1,rs_dq=ad0,rst=ad3,clk=ad5,"
        "dq_in=ad7"),
      &error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->channel, 1);
  // Pins are numbered through both bytes: AD0-AD7 are 0-7 and AC0-AC7 are 8-15, so AC7 is 8 + 7 =
  // 15.
  EXPECT_EQ(config->wiring.pin[board::kD0 + 7], 15);  // AC7: bit 7 of the high byte
  EXPECT_EQ(config->wiring.pin[board::kDqIn], 7);     // AD7
  // Names come back in upper case, however the setting spelled them.
  EXPECT_EQ(lpt::FtdiPinName(15), "AC7");
  EXPECT_EQ(lpt::FtdiPinName(7), "AD7");
}

}  // namespace
