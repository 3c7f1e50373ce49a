// SPDX-License-Identifier: MIT
#include "sim/hd44780.h"

#include <cstdio>

#include "sim/hd44780_instruction.h"

namespace sim {
namespace {

// Turns a stream of pin levels into the state of an LCD controller and a log of timing breaches.
// Each call compares the new levels with the stored ones, judges the intervals that end at this
// instant, and on a falling E hands RS and the byte to Latch. Latch drops what arrives during
// execution, joins halves in 4-bit mode and passes the byte to WriteData or Execute, which share
// the address counter and the window's shift. A time earlier than the last one discards the timing
// history before anything is judged.
constexpr std::uint8_t kBlank = 0x20;

// The argument is passed as unsigned long long, so the format must use an ll conversion such as
// %02llX.
std::string Format(const char* fmt, unsigned long long value) {
  char buf[160];
  std::snprintf(buf, sizeof buf, fmt, value);
  return buf;
}

}  // namespace

// Power-on reset, run long before any program: 8-bit interface, one line,
// display off, increment without shift, DDRAM blank, address 0.
Hd44780::Hd44780(int columns, ViolationLog* log)
    : columns_(columns), log_(log), bus_(log), rules_("lcd", log, nullptr, 0) {
  for (auto& line : s_.ddram) line.fill(kBlank);
  SetWriteTiming(timing_);
}

void Hd44780::SetTickLength(const TickLength& tick) {
  bus_.SetTickLength(tick);
  rules_.SetTickLength(tick);
}

void Hd44780::SetWriteTiming(const Hd44780WriteTiming& timing) {
  timing_ = timing;
  bus_.SetColumn(timing);
  const auto rules = Hd44780BusRulesFor(timing);
  rules_.SetRules(rules.data(), rules.size());
}

void Hd44780::Log(Ticks t, std::string what) {
  RecordViolation(log_, rules_.tick().Microseconds(t), "lcd", std::move(what));
}

std::vector<std::string> Hd44780::TakeUndecided() {
  std::vector<std::string> out = bus_.TakeUndecided();
  for (std::string& rule : rules_.TakeUndecided()) out.push_back(std::move(rule));
  return out;
}

// A clock that went back (a test restarting the virtual clock under a
// module that lives on) leaves an unknown gap: taken as a long one, so
// nothing before it is recent any more.
void Hd44780::ForgetHistory() {
  bus_.ForgetHistory();
  executing_ = false;
}

void Hd44780::OnPins(bool e, bool rs, std::uint8_t data, std::uint64_t t_us) {
  OnPinsTicks(e, rs, data, rules_.tick().FromMicroseconds(t_us));
}

void Hd44780::Latch(bool rs, std::uint8_t byte, Ticks t) {
  ++transfers_;
  last_transfer_ = {rs, byte, false};
  const Verdict finished =
      executing_ ? rules_.JudgeQuietly(execution_rule_, last_started_, t) : Verdict::kHeld;
  if (finished == Verdict::kHeld) executing_ = false;
  if (finished == Verdict::kBroken) {
    // The busy controller ignores the transfer.
    last_transfer_.ignored = true;
    rules_.Breach(
        execution_rule_, t - last_started_, rules_.tick().fs(), rules_.tick().Microseconds(t),
        Format(rs ? "data write 0x%02llX" : "instruction 0x%02llX", byte),
        Format(last_was_data_ ? "data write 0x%02llX" : "instruction 0x%02llX", last_byte_));
    return;
  }
  if (!s_.eight_bit) {
    // 4-bit interface: DB4-DB7 carry the high half, then the low half.
    const std::uint8_t nibble = static_cast<std::uint8_t>(byte >> 4);
    if (!s_.low_nibble_next) {
      --transfers_;  // half a byte is no transfer yet
      s_.high_nibble = nibble;
      s_.low_nibble_next = true;
      return;
    }
    s_.low_nibble_next = false;
    byte = static_cast<std::uint8_t>((s_.high_nibble << 4) | nibble);
    last_transfer_.byte = byte;
  }
  last_started_ = t;
  last_byte_ = byte;
  last_was_data_ = rs;
  executing_ = true;
  execution_rule_ = ExecutionRule(rs, byte);
  if (rs) {
    WriteData(byte);
  } else {
    Execute(byte);
  }
}

// With two lines, 0x45 is row 1, column 5; with one line, address 45 is that same cell. There is
// no range check: Execute and StepAddress must keep the address within the current mode's range.
std::uint8_t& Hd44780::Cell(int address) {
  if (s_.two_lines) {
    return s_.ddram[address >= 0x40 ? 1 : 0][static_cast<std::size_t>(address & 0x3F)];
  }
  return address < 40 ? s_.ddram[0][static_cast<std::size_t>(address)]
                      : s_.ddram[1][static_cast<std::size_t>(address - 40)];
}

void Hd44780::Execute(std::uint8_t b) {
  switch (ClassifyInstruction(b)) {
    case Hd44780Instruction::kDdramAddress: {
      int a = b & 0x7F;
      // A missing address is logged and then moved to the start of the next line, so that Cell
      // stays within 40 columns: 0x28 becomes 0x40, and 0x68 becomes 0x00.
      if (s_.two_lines && ((a > 0x27 && a < 0x40) || a > 0x67)) {
        Log(last_started_, Format("DDRAM address 0x%02llX does not exist with two lines",
                                  static_cast<unsigned long long>(a)));
        a = a < 0x40 ? 0x40 : 0x00;
      } else if (!s_.two_lines && a > 0x4F) {
        Log(last_started_, Format("DDRAM address 0x%02llX does not exist with one line",
                                  static_cast<unsigned long long>(a)));
        a = 0x00;
      }
      s_.address = a;
      s_.address_in_cgram = false;
      break;
    }
    case Hd44780Instruction::kCgramAddress:
      s_.address = b & 0x3F;
      s_.address_in_cgram = true;
      break;
    case Hd44780Instruction::kFunctionSet: {
      const bool was_two = s_.two_lines;
      s_.eight_bit = (b & 0x10) != 0;
      s_.two_lines = (b & 0x08) != 0;
      s_.font_5x10 = (b & 0x04) != 0;
      // The next transfer after a switch to 4 bits is then taken as a high half.
      s_.low_nibble_next = false;
      // The line length has changed, so a shift of 45 on one line becomes 5 on two. A DDRAM
      // address such as 0x30 may no longer exist and is reset; CGRAM addresses are the same in
      // both modes.
      if (was_two != s_.two_lines) {
        s_.shift %= line_length();
        if (!s_.address_in_cgram) s_.address = 0;
      }
      break;
    }
    case Hd44780Instruction::kShift: {
      const bool right = (b & 0x04) != 0;
      // 0x18 shifts the display left, 0x14 moves the cursor right. ShiftDisplay takes "left",
      // hence the negation.
      if (b & 0x08) {
        ShiftDisplay(!right);
      } else {
        StepAddress(right);
      }
      break;
    }
    case Hd44780Instruction::kDisplayControl:
      s_.display = (b & 0x04) != 0;
      s_.cursor = (b & 0x02) != 0;
      s_.blink = (b & 0x01) != 0;
      break;
    case Hd44780Instruction::kEntryMode:
      s_.increment = (b & 0x02) != 0;
      s_.entry_shift = (b & 0x01) != 0;
      break;
    case Hd44780Instruction::kReturnHome:  // DDRAM kept
      s_.address = 0;
      s_.address_in_cgram = false;
      s_.shift = 0;
      break;
    case Hd44780Instruction::kClear:
      for (auto& line : s_.ddram) line.fill(kBlank);
      s_.address = 0;
      s_.address_in_cgram = false;
      s_.shift = 0;
      // Clear also restores incrementing but leaves entry_shift as it was.
      s_.increment = true;
      break;
    case Hd44780Instruction::kNone:
      Log(last_started_, "instruction 0x00 is no instruction");
      // Returns past the counter, so 0x00 is not counted as an instruction.
      return;
  }
  ++s_.instructions;
}

void Hd44780::WriteData(std::uint8_t code) {
  // A CGRAM write steps the address but leaves the window still, even with entry_shift set. Both
  // kinds count as characters.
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
    // Adding 63 modulo 64 steps back by one without going negative: 0 becomes 63.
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
  // (shift + step) % n, without dividing for the one step past the end.
  const int shifted = s_.shift + (left ? 1 : n - 1);
  s_.shift = shifted < n ? shifted : shifted - n < n ? shifted - n : shifted % n;
}

// Line and position wrap, so position 41 reads column 1; position must not be negative.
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
      // The window wraps over all 80 cells: shift 70 and column 15 give 85 % 80 = 5. A position
      // such as 45 lies in the second array at 5.
      const int p = (s_.shift + i) % 80;
      out.push_back(static_cast<char>(p < 40 ? ddram(0, p) : ddram(1, p - 40)));
    } else {
      out.push_back(static_cast<char>(kBlank));  // the second row is not driven
    }
  }
  return out;
}

int Hd44780::columns() const {
  return columns_;
}

}  // namespace sim
