// SPDX-License-Identifier: MIT
// The ftdi backend's settings, parsed apart from any adapter so that the
// backend, its test double and the fuzzer read them the same way.
//
//   LPT_FTDI_DEVICE   the adapter, in libftdi's description strings:
//                       i:VID:PID         the n-th such adapter for port /n
//                       i:VID:PID:INDEX   the INDEX-th (from 0) such adapter
//                       s:VID:PID:SERIAL  the one with that serial number
//                       d:BUS/DEV         the one at that USB bus and address
//                     VID and PID in hexadecimal, with or without 0x, BUS
//                     and DEV decimal, all as lsusb prints them. Unset: the
//                     n-th FT232H (0403:6014) for /n, counting on into the
//                     FT2232H and FT2232C/D (0403:6010) when there are fewer
//                     FT232Hs. A
//                     string that names one adapter names it for every /n,
//                     as LPT_GPIO_CHIP names one chip.
//   LPT_FTDI_CHANNEL  A (default) or B: the channel of a dual-channel FT2232H
//                     (an FT2232C/D has its MPSSE on channel A only).
//   LPT_FTDI_LINES    SIGNAL=PIN pairs separated by commas, in the form of
//                     LPT_GPIO_LINES, PIN being AD0-AD7 (ADBUS, D0-D7 on the
//                     breakouts) or AC0-AC9 (ACBUS, C0-C9); case-insensitive.
//                     Unset: D0-D7 = AD0-AD7, E = AC0, RS_DQ = AC1, RST = AC2,
//                     CLK = AC3, DQ_IN not wired. E, CLK and RST are refused
//                     on AD0, AD2 and AD4, which the chip drives high in its
//                     UART mode at every open.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "board/wiring.h"

namespace lpt {

// Pins of one channel: AD0-AD7 are 0-7, AC0-AC9 are 8-17 (AC8 and AC9 on
// the FT232H only: the FT2232H's channels have AC0-AC7).
constexpr int kFtdiLowPins = 8;
constexpr int kFtdiPins = 18;
std::string FtdiPinName(int pin);  // "AD3", "AC1"
board::Wiring DefaultFtdiWiring();
std::optional<board::Wiring> ParseFtdiWiring(std::string_view text, std::string* error);

// Which adapter LPT_FTDI_DEVICE names.
struct FtdiDevice {
  enum class By { kDefault, kVidPid, kVidPidIndex, kSerial, kBusAddress };
  By by = By::kDefault;
  int vendor = 0;
  int product = 0;
  unsigned index = 0;  // kVidPidIndex
  std::string serial;  // kSerial
  int bus = 0;         // kBusAddress
  int address = 0;
  bool operator==(const FtdiDevice&) const = default;
};

// The adapters looked for when LPT_FTDI_DEVICE is unset, in order.
constexpr int kFtdiVendor = 0x0403;
constexpr int kFt232hProduct = 0x6014;
constexpr int kFt2232hProduct = 0x6010;

std::optional<FtdiDevice> ParseFtdiDevice(std::string_view text, std::string* error);
// The description string of a device ("i:0x0403:0x6014"; "" for the default).
std::string FtdiDeviceString(const FtdiDevice& device);

// All three settings ("" = unset), checked together.
struct FtdiSettings {
  std::string device;
  std::string channel;
  std::string lines;
};
struct FtdiConfig {
  FtdiDevice device;
  int channel = 0;  // 0 = A, 1 = B
  board::Wiring wiring;
};
// On a mistake: nothing, and in *error "LPT_FTDI_X=value: why".
std::optional<FtdiConfig> ParseFtdiSettings(const FtdiSettings& settings, std::string* error);

}  // namespace lpt
