// SPDX-License-Identifier: MIT
#include "lptcheck/transfer_descriptions.h"

#include <cstdio>

#include "lptcheck/report.h"
#include "sim/ds1620_commands.h"
#include "sim/hd44780_instruction.h"

namespace lptcheck {

// Turns the bytes and serial bits seen on the wires into the words and numbers of an Event.
// Functions in sim decide which instruction or command a byte is; the code here then reads the
// remaining bits as fields. Only the Event fields that apply to a case are written and the others
// stay as they came, so a reused event must be cleared first.
void NameInstruction(std::uint8_t b, Event* e) {
  using sim::Hd44780Instruction;
  // Assigned in place: an event used again keeps its strings' room.
  switch (sim::ClassifyInstruction(b)) {
    case Hd44780Instruction::kClear:
      e->name.assign("clear display");
      break;
    case Hd44780Instruction::kReturnHome:
      e->name.assign("return home");
      break;
    case Hd44780Instruction::kEntryMode:
      e->name.assign("entry mode");
      e->detail.assign(b & 0x02 ? "increment" : "decrement");
      e->detail.append(b & 0x01 ? ", display shift" : ", no shift");
      break;
    case Hd44780Instruction::kDisplayControl:
      e->name.assign("display on/off");
      e->detail.assign(b & 0x04 ? "display on" : "display off");
      e->detail.append(b & 0x02 ? ", cursor on" : ", cursor off");
      e->detail.append(b & 0x01 ? ", blink on" : ", blink off");
      break;
    case Hd44780Instruction::kShift:
      e->name.assign(b & 0x08 ? "shift display" : "move cursor");
      e->name.append(b & 0x04 ? " right" : " left");
      break;
    case Hd44780Instruction::kFunctionSet:
      e->name.assign("function set");
      e->detail.assign(b & 0x10 ? "8-bit" : "4-bit");
      e->detail.append(b & 0x08 ? ", 2 lines" : ", 1 line");
      e->detail.append(b & 0x04 ? ", 5x10 dots" : ", 5x8 dots");
      break;
    case Hd44780Instruction::kCgramAddress:
      e->name.assign("CGRAM address");
      e->detail.assign("0x");
      AppendHex(&e->detail, b & 0x3F, 2);
      break;
    case Hd44780Instruction::kDdramAddress:
      e->name.assign("DDRAM address");
      e->detail.assign("0x");
      // The mask drops the bit that marks the instruction: 0xC0 gives address 0x40.
      AppendHex(&e->detail, b & 0x7F, 2);
      break;
    case Hd44780Instruction::kNone:
      e->name.assign("no instruction");
      break;
  }
}

namespace {

// The first `count` bits of `value`, least significant (first sent) first.
std::string BitsInOrder(std::uint32_t value, int count) {
  std::string out;
  // Value 0xB with count 4 gives "1101"; a count of 0 gives an empty string.
  for (int i = 0; i < count; ++i) out += ((value >> i) & 1) ? '1' : '0';
  return out;
}

}  // namespace

// Each early return leaves has_value untouched, so a value is reported only once all its data bits
// have arrived.
void NameTransaction(const WireTransaction& x, Event* e) {
  char buf[96];
  e->code = x.command;
  // Fewer than eight bits could match the wrong command, so this comes before the lookup.
  if (x.command_bits < 8) {
    e->bits = BitsInOrder(x.command, x.command_bits);
    e->name = "incomplete command";
    std::snprintf(buf, sizeof buf, "%d of 8 command bits", x.command_bits);
    e->detail = buf;
    return;
  }
  const sim::Ds1620Command c = sim::DescribeDs1620Command(x.command);
  if (c.name == nullptr) {
    e->name = "unknown command";
    return;
  }
  e->name = c.name;
  if (c.data_bits == 0) return;
  if (x.data_bits < c.data_bits) {
    e->bits = BitsInOrder(x.data, x.data_bits);
    std::snprintf(buf, sizeof buf, "cut short after %d of %d data bits", x.data_bits, c.data_bits);
    e->detail = buf;
    return;
  }
  e->has_value = true;
  e->value_bits = c.data_bits;
  // Bits beyond the command's width are dropped, so the sign test below sees only the value: nine
  // bits give the mask 0x1FF. The shift needs a width below 32.
  e->value = x.data & ((1u << c.data_bits) - 1);
  if (c.degrees) {
    // Nine bits, two's complement, in half degrees.
    const int count =
        (e->value & 0x100) ? static_cast<int>(e->value) - 0x200 : static_cast<int>(e->value);
    e->has_celsius = true;
    // 0x032 is 50 half degrees, 25.0; 0x1FF is 511 - 512 = -1, so -0.5.
    e->celsius = count / 2.0;
  }
  // Extra clocks don't spoil the value; they are only noted in detail.
  if (x.data_bits > c.data_bits) {
    std::snprintf(buf, sizeof buf, "%d data bits clocked, %d taken", x.data_bits, c.data_bits);
    e->detail = buf;
  }
}

}  // namespace lptcheck
