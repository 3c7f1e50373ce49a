// SPDX-License-Identifier: MIT
#include "port/ftdi/ftdi_settings.h"

#include <cctype>
#include <cstdio>

namespace lpt {
namespace {

// Turns the adapter's three text settings into a checked FtdiConfig, or into an error text that
// names the setting and the reason. ParseFtdiSettings takes device, channel and wiring in that
// order and stops at the first bad one. The device text is cut up by Field and Number; the wiring
// text goes to board::ParseWiring with the pin names defined here. A pin is a single number, 0-7
// for ADBUS and from 8 up for ACBUS, which the backend uses as a bit position. No state is kept
// between calls.
bool NoCaseEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// "AD0".."AD7" -> 0..7, "AC0".."AC9" -> 8..17, else -1.
int PinNumber(std::string_view text) {
  if (text.size() != 3) return -1;
  const char digit = text[2];
  if (digit < '0' || digit > '9') return -1;
  // AD8 and AD9 fail here, but AC8 and AC9 pass as 16 and 17, so that ParseFtdiSettings can refuse
  // them with a message of their own.
  if (NoCaseEqual(text.substr(0, 2), "AD")) return digit <= '7' ? digit - '0' : -1;
  if (NoCaseEqual(text.substr(0, 2), "AC")) return kFtdiLowPins + (digit - '0');
  return -1;
}

constexpr board::PinNames kFtdiPinNames = {"SIGNAL=PIN", "pin", "one of AD0-AD7 and AC0-AC9",
                                           PinNumber, FtdiPinName};

// A number in `base` (hexadecimal: with or without 0x) up to `largest`; -1
// else.
long Number(std::string_view text, long largest, int base) {
  // A bare "0x" keeps its prefix, since its size is not above 2, and then fails at the 'x'.
  if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  if (text.empty() || text.size() > 8) return -1;
  long n = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
      d = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    } else {
      return -1;
    }
    n = n * base + d;
    // Checked after each digit, so n cannot overflow: with a limit of 0xFFFF the largest value
    // reached is 0xFFFF * 16 + 15 = 1048575.
    if (n > largest) return -1;
  }
  return n;
}

// A decimal number up to `largest`; -1 else.
long Decimal(std::string_view text, long largest) {
  return Number(text, largest, 10);
}

// The next field up to `separator` (or the end) from *rest.
std::string_view Field(std::string_view* rest, char separator) {
  // From "0403:6014:2" this takes "0403" and leaves "6014:2". With no separator the whole text is
  // the field and *rest becomes empty, as it also does after a trailing separator.
  const std::size_t at = rest->find(separator);
  const std::string_view field = rest->substr(0, at);
  *rest = at == std::string_view::npos ? std::string_view() : rest->substr(at + 1);
  return field;
}

bool Fail(std::string* error, std::string why) {
  *error = std::move(why);
  return false;
}

// A missing field comes out empty and Number refuses it, so "i:0403" fails on its PID. On failure
// *d may hold -1, and the caller must drop it.
bool TakeIds(std::string_view* rest, FtdiDevice* d, std::string* error) {
  const std::string_view vid = Field(rest, ':');
  const std::string_view pid = Field(rest, ':');
  // Hexadecimal, as lsusb, udev and the chip's datasheet write them.
  d->vendor = static_cast<int>(Number(vid, 0xFFFF, 16));
  d->product = static_cast<int>(Number(pid, 0xFFFF, 16));
  if (d->vendor < 0 || d->product < 0) {
    return Fail(error,
                "VID and PID are hexadecimal numbers up to ffff, as lsusb prints them (e.g. "
                "i:0403:6014)");
  }
  return true;
}

constexpr const char* kForms = "i:VID:PID, i:VID:PID:INDEX, s:VID:PID:SERIAL or d:BUS/DEV";

std::string Hex4(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04x", n & 0xFFFF);
  return text;
}

}  // namespace

std::string FtdiPinName(int pin) {
  if (pin >= 0 && pin < kFtdiLowPins) return "AD" + std::to_string(pin);
  if (pin >= kFtdiLowPins && pin < kFtdiPins) return "AC" + std::to_string(pin - kFtdiLowPins);
  return "?";
}

board::Wiring DefaultFtdiWiring() {
  board::Wiring w;
  for (int bit = 0; bit < 8; ++bit) w.pin[board::kD0 + bit] = bit;
  w.pin[board::kE] = kFtdiLowPins + 0;
  w.pin[board::kRsDq] = kFtdiLowPins + 1;
  w.pin[board::kRst] = kFtdiLowPins + 2;
  w.pin[board::kClk] = kFtdiLowPins + 3;
  // Not wired: StartMpsse then reads DQ from the RS_DQ pin.
  w.pin[board::kDqIn] = -1;
  return w;
}

std::optional<board::Wiring> ParseFtdiWiring(std::string_view text, std::string* error) {
  return board::ParseWiring(text, kFtdiPinNames, error);
}

std::optional<FtdiDevice> ParseFtdiDevice(std::string_view text, std::string* error) {
  FtdiDevice d;
  if (text.empty()) return d;
  std::string_view rest = text;
  const std::string_view kind = Field(&rest, ':');
  bool ok = true;
  if (kind == "i") {
    ok = TakeIds(&rest, &d, error);
    d.by = FtdiDevice::By::kVidPid;
    if (ok && !rest.empty()) {
      const long index = Decimal(rest, 999);
      if (index < 0) {
        ok = Fail(error, "INDEX is a number from 0 to 999");
      } else {
        // The index picks the adapter whatever the port number is; without one, OpenAdapter counts
        // by port number.
        d.index = static_cast<unsigned>(index);
        d.by = FtdiDevice::By::kVidPidIndex;
      }
    } else if (ok && text.back() == ':') {
      // "i:0403:6014:" leaves rest as empty as "i:0403:6014" does; only the last character of the
      // text shows that an index was begun.
      ok = Fail(error, "INDEX is a number from 0 to 999");
    }
  } else if (kind == "s") {
    ok = TakeIds(&rest, &d, error);
    d.by = FtdiDevice::By::kSerial;
    d.serial = std::string(rest);
    if (ok && d.serial.empty()) ok = Fail(error, "no serial number after s:VID:PID:");
    for (char c : d.serial) {
      // Testing ok keeps the first error text. The unsigned cast lets bytes from 0x80 up pass,
      // which a signed char would put below 0x20.
      if (ok && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)) {
        ok = Fail(error, "the serial number has a control character");
      }
    }
  } else if (kind == "d") {
    const std::string_view bus = Field(&rest, '/');
    d.by = FtdiDevice::By::kBusAddress;
    d.bus = static_cast<int>(Decimal(bus, 255));
    d.address = static_cast<int>(Decimal(rest, 255));
    // One test covers both 0 and the -1 of a bad or missing number: "d:1" has no slash, so rest is
    // empty and the address is -1. The limit of 255 lets OpenAdapter narrow both to a byte without
    // loss.
    if (d.bus < 1 || d.address < 1) {
      ok = Fail(error, "BUS and DEV are decimal numbers from 1 to 255, as lsusb prints them");
    }
  } else {
    ok = Fail(error, std::string("not ") + kForms);
  }
  if (!ok) return std::nullopt;
  return d;
}

// The text for a device that ParseFtdiDevice accepted can be parsed again: Number skips the 0x
// that Hex4 writes, and the zeros in "d:001/004" are harmless in base 10.
std::string FtdiDeviceString(const FtdiDevice& d) {
  switch (d.by) {
    case FtdiDevice::By::kDefault:
      return "";
    case FtdiDevice::By::kVidPid:
      return "i:" + Hex4(d.vendor) + ":" + Hex4(d.product);
    case FtdiDevice::By::kVidPidIndex:
      return "i:" + Hex4(d.vendor) + ":" + Hex4(d.product) + ":" + std::to_string(d.index);
    case FtdiDevice::By::kSerial:
      return "s:" + Hex4(d.vendor) + ":" + Hex4(d.product) + ":" + d.serial;
    case FtdiDevice::By::kBusAddress: {
      char text[16];
      std::snprintf(text, sizeof text, "d:%03d/%03d", d.bus, d.address);
      return text;
    }
  }
  return "";
}

std::optional<FtdiConfig> ParseFtdiSettings(const FtdiSettings& s, std::string* error) {
  FtdiConfig config;
  std::string why;
  if (auto device = ParseFtdiDevice(s.device, &why)) {
    config.device = *device;
  } else {
    *error = "LPT_FTDI_DEVICE=" + s.device + ": " + why;
    return std::nullopt;
  }
  if (s.channel.empty() || NoCaseEqual(s.channel, "A")) {
    config.channel = 0;
  } else if (NoCaseEqual(s.channel, "B")) {
    config.channel = 1;
  } else {
    *error = "LPT_FTDI_CHANNEL=" + s.channel + ": the channel is A or B";
    return std::nullopt;
  }
  config.wiring = DefaultFtdiWiring();
  if (!s.lines.empty()) {
    auto wiring = ParseFtdiWiring(s.lines, &why);
    if (!wiring) {
      *error = "LPT_FTDI_LINES=" + s.lines + ": " + why;
      return std::nullopt;
    }
    // The MPSSE's "set data bits" commands reach AD0-AD7 and AC0-AC7 only;
    // the FT232H's AC8 and AC9 move only in its EEPROM-set CBUS modes.
    for (int signal = 0; signal < board::kSignalCount; ++signal) {
      // Pin 16 is AC8. The backend keeps levels and directions in 16 bits, so Drive's 1 << 16
      // would be cut to 0 and the line would never move. The tighter limit of the FT2232C/D waits
      // for FitsFt2232c, when the chip is known.
      if (wiring->pin[signal] >= kFtdiLowPins + 8) {
        *error = "LPT_FTDI_LINES=" + s.lines + ": " + board::SignalName(signal) + "=" +
                 FtdiPinName(wiring->pin[signal]) +
                 ": AC8 and AC9 are not MPSSE pins (use AD0-AD7 or AC0-AC7)";
        return std::nullopt;
      }
    }
    // Every open passes through the chip's UART mode, where it drives TXD,
    // RTS# and DTR# (AD0, AD2, AD4) high before the MPSSE takes the pins: E
    // there would strobe the LCD, /RST there open a DS1620 transaction, CLK
    // there clock one.
    for (int signal : {board::kE, board::kClk, board::kRst}) {
      const int pin = wiring->pin[signal];
      // An unwired signal is -1 and matches none of these. The default wiring does not come
      // through here; it has E, RST and CLK on 8, 10 and 11.
      if (pin == 0 || pin == 2 || pin == 4) {
        *error = "LPT_FTDI_LINES=" + s.lines + ": " + board::SignalName(signal) + "=" +
                 FtdiPinName(pin) +
                 ": the chip drives AD0, AD2 and AD4 high whenever it is opened (TXD, RTS# and "
                 "DTR# of its UART mode); E, CLK and RST need other pins";
        return std::nullopt;
      }
    }
    config.wiring = *wiring;
  }
  return config;
}

}  // namespace lpt
