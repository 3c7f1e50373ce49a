// SPDX-License-Identifier: MIT
// The DS1620's command bytes, sent least significant bit first after /RST
// rises, and what follows each: the bits the chip then sends or takes.
#pragma once

#include <cstdint>

namespace sim {
namespace ds1620_command {

constexpr std::uint8_t kReadTemperature = 0xAA;  // then 9 bits out
constexpr std::uint8_t kReadCounter = 0xA0;      // then 9 bits out (COUNT_REMAIN)
constexpr std::uint8_t kReadSlope = 0xA9;        // then 9 bits out (COUNT_PER_C)
constexpr std::uint8_t kStartConvert = 0xEE;     // nothing follows
constexpr std::uint8_t kStopConvert = 0x22;      // nothing follows
constexpr std::uint8_t kWriteTh = 0x01;          // then 9 bits in
constexpr std::uint8_t kWriteTl = 0x02;          // then 9 bits in
constexpr std::uint8_t kReadTh = 0xA1;           // then 9 bits out
constexpr std::uint8_t kReadTl = 0xA2;           // then 9 bits out
constexpr std::uint8_t kWriteConfig = 0x0C;      // then 8 bits in
constexpr std::uint8_t kReadConfig = 0xAC;       // then 8 bits out

}  // namespace ds1620_command

struct Ds1620Command {
  const char* name;  // "read temperature"; nullptr for a byte that is no command
  int data_bits;     // bits after the command: 9, 8 or 0
  bool chip_sends;   // the data bits come from the chip
  bool degrees;      // the data are a half-degree count
};

Ds1620Command DescribeDs1620Command(std::uint8_t command);

}  // namespace sim
