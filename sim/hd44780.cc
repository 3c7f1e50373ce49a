#include "sim/hd44780.h"

#include <cstdio>

namespace sim {
namespace {

// Write-cycle minimums. The slower parts' figures (older or 3 V modules) are
// the ones a module of unknown make must be given. The E cycle (1000 ns rise
// to rise) needs no check of its own: at whole microseconds it can only be
// broken by a pulse that is already too short.
constexpr std::uint64_t kEnableHighNs = 450;  // PW_EH
constexpr std::uint64_t kRsSetupNs = 60;      // t_AS, RS stable before E rises
constexpr std::uint64_t kRsHoldNs = 20;       // t_AH, RS stable after E falls
constexpr std::uint64_t kDataSetupNs = 195;   // t_DSW, data stable before E falls
constexpr std::uint64_t kDataHoldNs = 10;     // t_H, data stable after E falls

// Execution times at 270 kHz.
constexpr std::uint64_t kShortExecutionUs = 37;
constexpr std::uint64_t kClearHomeExecutionUs = 1520;

constexpr std::uint8_t kBlank = 0x20;

// Whole microseconds against a nanosecond minimum: met by 1 us or more.
bool Shorter(std::uint64_t from_us, std::uint64_t to_us, std::uint64_t min_ns) {
  return (to_us - from_us) * 1000u < min_ns;
}

std::string Format(const char* fmt, unsigned long long value) {
  char buf[160];
  std::snprintf(buf, sizeof buf, fmt, value);
  return buf;
}

}  // namespace

// Power-on reset, run long before any program: 8-bit interface, one line,
// display off, increment without shift, DDRAM blank, address 0.
Hd44780::Hd44780(int columns, ViolationLog* log) : columns_(columns), log_(log) {
  for (auto& line : s_.ddram) line.fill(kBlank);
}

void Hd44780::Log(std::uint64_t t_us, std::string what) {
  RecordViolation(log_, t_us, "lcd", std::move(what));
}

// A clock that went back (a test restarting the virtual clock under a module
// that lives on) leaves an unknown gap: taken as a long one, so nothing
// before it is recent any more.
void Hd44780::ForgetHistory() {
  e_fell_before_ = false;
  rs_changed_before_ = false;
  data_changed_before_ = false;
  busy_until_us_ = 0;
}

void Hd44780::OnPins(bool e, bool rs, std::uint8_t data, std::uint64_t t_us) {
  if (t_us < last_t_us_) ForgetHistory();
  last_t_us_ = t_us;
  if (!seen_pins_) {
    // The levels the board starts with have been there since power-on.
    seen_pins_ = true;
    e_ = e;
    rs_ = rs;
    data_ = data;
    return;
  }
  const bool rs_changed = rs != rs_;
  const bool data_changed = data != data_;
  const bool e_rises = e && !e_;
  const bool e_falls = !e && e_;

  if (rs_changed) {
    if (e_ && !e_falls) {
      Log(t_us, "RS changed while E was high (RS must be stable from 60 ns before E rises)");
    } else if (!e_ && e_fell_before_ && Shorter(e_fell_us_, t_us, kRsHoldNs)) {
      Log(t_us, Format("RS changed %llu us after E fell, hold time is 20 ns", t_us - e_fell_us_));
    }
    rs_changed_us_ = t_us;
    rs_changed_before_ = true;
  }
  if (data_changed) {
    if (!e_ && e_fell_before_ && Shorter(e_fell_us_, t_us, kDataHoldNs)) {
      Log(t_us, Format("data changed %llu us after E fell, hold time is 10 ns", t_us - e_fell_us_));
    }
    data_changed_us_ = t_us;
    data_changed_before_ = true;
  }
  if (e_rises) {
    if (rs_changed_before_ && Shorter(rs_changed_us_, t_us, kRsSetupNs)) {
      Log(t_us,
          Format("RS changed %llu us before E rose, set-up time is 60 ns", t_us - rs_changed_us_));
    }
    e_rose_us_ = t_us;
  }
  e_ = e;
  rs_ = rs;
  data_ = data;
  if (e_falls) {
    if (Shorter(e_rose_us_, t_us, kEnableHighNs)) {
      Log(t_us, Format("E pulse of %llu us, shorter than 450 ns", t_us - e_rose_us_));
    }
    if (rs_changed) {
      Log(t_us, "RS changed at the falling edge of E, hold time is 20 ns");
    }
    if (data_changed_before_ && Shorter(data_changed_us_, t_us, kDataSetupNs)) {
      Log(t_us, Format("data changed %llu us before E fell, set-up time is 195 ns",
                       t_us - data_changed_us_));
    }
    e_fell_us_ = t_us;
    e_fell_before_ = true;
    // The controller takes RS and DB0-DB7 on the falling edge of E.
    Latch(rs, data, t_us);
  }
}

void Hd44780::Latch(bool rs, std::uint8_t byte, std::uint64_t t_us) {
  if (BusyAt(t_us)) {
    // The busy controller ignores the transfer.
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "%s 0x%02X while the last %s 0x%02X is still executing (%llu us after it, "
                  "needs %llu us)",
                  rs ? "data write" : "instruction", byte,
                  last_was_data_ ? "data write" : "instruction", last_byte_,
                  static_cast<unsigned long long>(t_us - last_started_us_),
                  static_cast<unsigned long long>(busy_until_us_ - last_started_us_));
    Log(t_us, buf);
    return;
  }
  if (!s_.eight_bit) {
    // 4-bit interface: DB4-DB7 carry the high half, then the low half.
    const std::uint8_t nibble = static_cast<std::uint8_t>(byte >> 4);
    if (!s_.low_nibble_next) {
      s_.high_nibble = nibble;
      s_.low_nibble_next = true;
      return;
    }
    s_.low_nibble_next = false;
    byte = static_cast<std::uint8_t>((s_.high_nibble << 4) | nibble);
  }
  last_started_us_ = t_us;
  last_byte_ = byte;
  last_was_data_ = rs;
  const bool long_one = !rs && (byte == 0x01 || (byte & 0xFE) == 0x02);
  busy_until_us_ = t_us + (long_one ? kClearHomeExecutionUs : kShortExecutionUs);
  if (rs) {
    WriteData(byte);
  } else {
    Execute(byte);
  }
}

int Hd44780::line_length() const {
  return s_.two_lines ? 40 : 80;
}

std::uint8_t& Hd44780::Cell(int address) {
  if (s_.two_lines) {
    return s_.ddram[address >= 0x40 ? 1 : 0][static_cast<std::size_t>(address & 0x3F)];
  }
  return address < 40 ? s_.ddram[0][static_cast<std::size_t>(address)]
                      : s_.ddram[1][static_cast<std::size_t>(address - 40)];
}

void Hd44780::Execute(std::uint8_t b) {
  if (b & 0x80) {
    // 1 aaaaaaa: set DDRAM address
    int a = b & 0x7F;
    if (s_.two_lines && ((a > 0x27 && a < 0x40) || a > 0x67)) {
      Log(last_started_us_, Format("DDRAM address 0x%02llX does not exist with two lines",
                                   static_cast<unsigned long long>(a)));
      a = a < 0x40 ? 0x40 : 0x00;
    } else if (!s_.two_lines && a > 0x4F) {
      Log(last_started_us_, Format("DDRAM address 0x%02llX does not exist with one line",
                                   static_cast<unsigned long long>(a)));
      a = 0x00;
    }
    s_.address = a;
    s_.address_in_cgram = false;
  } else if (b & 0x40) {
    // 01 aaaaaa: set CGRAM address
    s_.address = b & 0x3F;
    s_.address_in_cgram = true;
  } else if (b & 0x20) {
    // 001 DL N F xx: function set
    const bool was_two = s_.two_lines;
    s_.eight_bit = (b & 0x10) != 0;
    s_.two_lines = (b & 0x08) != 0;
    s_.font_5x10 = (b & 0x04) != 0;
    s_.low_nibble_next = false;
    if (was_two != s_.two_lines) {
      s_.shift %= line_length();
      if (!s_.address_in_cgram) s_.address = 0;
    }
  } else if (b & 0x10) {
    // 0001 S/C R/L xx: cursor or display shift
    const bool right = (b & 0x04) != 0;
    if (b & 0x08) {
      ShiftDisplay(!right);
    } else {
      StepAddress(right);
    }
  } else if (b & 0x08) {
    // 0000 1 D C B: display on/off control
    s_.display = (b & 0x04) != 0;
    s_.cursor = (b & 0x02) != 0;
    s_.blink = (b & 0x01) != 0;
  } else if (b & 0x04) {
    // 0000 01 I/D S: entry mode set
    s_.increment = (b & 0x02) != 0;
    s_.entry_shift = (b & 0x01) != 0;
  } else if (b & 0x02) {
    // 0000 001x: return home; DDRAM kept
    s_.address = 0;
    s_.address_in_cgram = false;
    s_.shift = 0;
  } else if (b & 0x01) {
    // 0000 0001: clear display
    for (auto& line : s_.ddram) line.fill(kBlank);
    s_.address = 0;
    s_.address_in_cgram = false;
    s_.shift = 0;
    s_.increment = true;
  } else {
    Log(last_started_us_, "instruction 0x00 is no instruction");
    return;
  }
  ++s_.instructions;
}

void Hd44780::WriteData(std::uint8_t code) {
  if (s_.address_in_cgram) {
    s_.cgram[static_cast<std::size_t>(s_.address)] = code;
    StepAddress(s_.increment);
  } else {
    Cell(s_.address) = code;
    StepAddress(s_.increment);
    // With S set the window follows the cursor: left when incrementing.
    if (s_.entry_shift) ShiftDisplay(s_.increment);
  }
  ++s_.characters;
}

// The address counter skips the gap between the lines: 0x27 -> 0x40 and
// 0x67 -> 0x00 upwards, the reverse downwards.
void Hd44780::StepAddress(bool up) {
  int& a = s_.address;
  if (s_.address_in_cgram) {
    a = (a + (up ? 1 : 63)) & 63;
  } else if (s_.two_lines) {
    if (up) {
      a = a == 0x27 ? 0x40 : a == 0x67 ? 0x00 : a + 1;
    } else {
      a = a == 0x40 ? 0x27 : a == 0x00 ? 0x67 : a - 1;
    }
  } else {
    a = up ? (a == 0x4F ? 0 : a + 1) : (a == 0 ? 0x4F : a - 1);
  }
}

// A left shift moves the window one position to the right over the memory.
void Hd44780::ShiftDisplay(bool left) {
  const int n = line_length();
  s_.shift = (s_.shift + (left ? 1 : n - 1)) % n;
}

std::uint8_t Hd44780::ddram(int line, int position) const {
  return s_.ddram[static_cast<std::size_t>(line & 1)][static_cast<std::size_t>(position % 40)];
}

std::string Hd44780::VisibleCodes(int line) const {
  std::string out;
  out.reserve(static_cast<std::size_t>(columns_));
  for (int i = 0; i < columns_; ++i) {
    if (s_.two_lines) {
      out.push_back(static_cast<char>(ddram(line, (s_.shift + i) % 40)));
    } else if (line == 0) {
      const int p = (s_.shift + i) % 80;
      out.push_back(static_cast<char>(p < 40 ? ddram(0, p) : ddram(1, p - 40)));
    } else {
      out.push_back(static_cast<char>(kBlank));  // the second row is not driven
    }
  }
  return out;
}

int Hd44780::address() const {
  return s_.address;
}
int Hd44780::shift() const {
  return s_.shift;
}
bool Hd44780::display_on() const {
  return s_.display;
}
bool Hd44780::cursor_on() const {
  return s_.cursor;
}
bool Hd44780::blink_on() const {
  return s_.blink;
}
bool Hd44780::increment() const {
  return s_.increment;
}
bool Hd44780::eight_bit() const {
  return s_.eight_bit;
}
bool Hd44780::two_lines() const {
  return s_.two_lines;
}
int Hd44780::columns() const {
  return columns_;
}
std::uint64_t Hd44780::instructions() const {
  return s_.instructions;
}
std::uint64_t Hd44780::characters() const {
  return s_.characters;
}

}  // namespace sim
