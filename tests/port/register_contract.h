// SPDX-License-Identifier: MIT
// The port's three registers as every backend must present them, held to
// the PC printer port's line table and checked on the board's pins: one
// suite, instantiated once for each backend in the test program that links
// its fake (a further backend adds an instantiation, not a copy). A failure
// names the lines, not register values: "E high, RS_DQ low, /RST low, CLK
// high" against what the pins show.
#pragma once

#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "port/contract/port_backend.h"
#include "sim/board.h"

namespace register_contract {

// A backend on its fake: `reset` puts a fresh board with port 1 behind the
// fake, `make` makes the backend, `board` is the fake's board.
struct Backend {
  const char* name;
  std::function<void()> reset;
  std::function<std::unique_ptr<lpt::PortBackend>()> make;
  sim::Board& (*board)();
};
inline void PrintTo(const Backend& b, std::ostream* os) {
  *os << b.name;
}

inline const char* Level(bool high) {
  return high ? "high" : "low";
}

// The four control lines of the board's pins, in words.
inline std::string ControlLines(const sim::Pins& p) {
  return std::string("E ") + Level(p.e) + ", RS_DQ " + Level(p.rs_dq) + ", /RST " + Level(p.rst) +
         ", CLK " + Level(p.clk);
}

// D7 to D0 as the pins show them.
inline std::string DataLines(std::uint8_t data) {
  return "D7-D0 " + std::bitset<8>(data).to_string();
}

// The status register's DQ bit (ACK, bit 6) and its fixed bits, in words.
inline std::string Status(std::uint8_t status) {
  const std::uint8_t fixed = status & 0xBF;
  return std::string("DQ ") + Level((status & 0x40) != 0) +
         (fixed == 0x3F ? ""
                        : ", the other bits not those of unconnected inputs (0x3F): " +
                              std::bitset<8>(fixed).to_string());
}

// The control bits of a register value, by the port's names.
inline std::string ControlBits(std::uint8_t v) {
  static const char* const kNames[8] = {"STROBE", "AUTOFEED", "INIT", "SELECTIN",
                                        "IRQ",    "DIR",      "bit6", "bit7"};
  std::string s;
  for (int bit = 0; bit < 8; ++bit) {
    if (v & (1u << bit)) s += (s.empty() ? "" : "+") + std::string(kNames[bit]);
  }
  return s.empty() ? "none set" : s;
}

class PortRegisters : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    GetParam().reset();
    backend_ = GetParam().make();
    ASSERT_EQ(backend_->Open(1), 0x378) << GetParam().name << ": port 1 not opened";
  }
  // What is written has reached the pins: a backend that holds writes back
  // sends them at the next wait.
  void Settle() {
    if (backend_->write_arrival() != lpt::WriteArrival::kAtOnce) backend_->BeforeWait(1);
  }
  const sim::Board& board() const { return GetParam().board(); }

  std::unique_ptr<lpt::PortBackend> backend_;
};

TEST_P(PortRegisters, ControlBitsDriveTheLinesOfTheLineTable) {
  // STROBE, AUTO FEED and SELECT IN are inverted by the port (set: the pin
  // low), INIT is not; IRQ and DIR move no line; the four line bits and DIR
  // read back as written, 6 and 7 as 0 (IRQ is the kernel's on ppdev, so its
  // read-back is not held here: the drivers never set it). RS_DQ is
  // open-drain: released, the pull-up holds it high while the DS1620 sits
  // idle.
  const struct {
    std::uint8_t written;
    const char* lines;
    std::uint8_t read_back;
  } cases[] = {
      {0x03, "E low, RS_DQ low, /RST low, CLK high", 0x03},
      {0x00, "E high, RS_DQ high, /RST low, CLK high", 0x00},
      {0x0F, "E low, RS_DQ low, /RST high, CLK low", 0x0F},
      {0x05, "E low, RS_DQ high, /RST high, CLK high", 0x05},
      {0x0A, "E high, RS_DQ low, /RST low, CLK low", 0x0A},
      {0xF3, "E low, RS_DQ low, /RST low, CLK high", 0x33},
      {0x23, "E low, RS_DQ low, /RST low, CLK high", 0x23},
      {0x03, "E low, RS_DQ low, /RST low, CLK high", 0x03},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("control written: ") + ControlBits(c.written));
    backend_->Write(lpt::kControlRegister, c.written);
    Settle();
    EXPECT_EQ(ControlLines(board().pins()), c.lines);
    constexpr std::uint8_t kNotIrq = 0xEF;
    const std::uint8_t read = backend_->Read(lpt::kControlRegister) & kNotIrq;
    EXPECT_EQ(ControlBits(read), ControlBits(c.read_back & kNotIrq)) << "read back";
  }
}

TEST_P(PortRegisters, DataBitsDriveD0ToD7AsTheyAre) {
  for (std::uint8_t data : {0xA5, 0x5A, 0xFF, 0x00, 0x81}) {
    backend_->Write(lpt::kDataRegister, data);
    Settle();
    EXPECT_EQ(DataLines(board().pins().data), DataLines(data)) << "on the pins";
    EXPECT_EQ(DataLines(backend_->Read(lpt::kDataRegister)), DataLines(data)) << "read back";
  }
}

TEST_P(PortRegisters, StatusReadsDqAndWritesToItDoNothing) {
  // AUTO FEED set: the PC pulls RS_DQ low; clear: released, high.
  backend_->Write(lpt::kControlRegister, 0x03);
  EXPECT_EQ(Status(backend_->Read(lpt::kStatusRegister)), "DQ low")
      << "a read sees the write before it";
  backend_->Write(lpt::kControlRegister, 0x01);
  EXPECT_EQ(Status(backend_->Read(lpt::kStatusRegister)), "DQ high")
      << "a read sees the write before it";
  const sim::Pins before = board().pins();
  backend_->Write(lpt::kStatusRegister, 0x00);
  Settle();
  EXPECT_EQ(ControlLines(board().pins()), ControlLines(before)) << "a status write moved a line";
  EXPECT_EQ(DataLines(board().pins().data), DataLines(before.data));
}

TEST_P(PortRegisters, AWriteReachesThePinsWhenTheBackendSays) {
  backend_->Write(lpt::kDataRegister, 0x3C);
  backend_->Write(lpt::kControlRegister, 0x0A);
  if (backend_->write_arrival() == lpt::WriteArrival::kAtOnce) {
    EXPECT_EQ(DataLines(board().pins().data), DataLines(0x3C)) << "at once";
    EXPECT_EQ(ControlLines(board().pins()), "E high, RS_DQ low, /RST low, CLK low") << "at once";
  } else {
    backend_->BeforeWait(1);
    EXPECT_EQ(DataLines(board().pins().data), DataLines(0x3C)) << "by the wait";
    EXPECT_EQ(ControlLines(board().pins()), "E high, RS_DQ low, /RST low, CLK low")
        << "by the wait";
  }
}

}  // namespace register_contract
